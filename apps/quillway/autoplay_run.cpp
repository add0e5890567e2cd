#include "autoplay_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "autoplay/auto_player.h"
#include "character/boss_giant_presenter.h"
#include "flow/level_loader.h"
#include "platform/core/frame_profile.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/render/renderer.h"
#include "platform/services/app_lifecycle.h"
#include "ui/canvas_control.h"
#include "ui/pause_control.h"
#include "window_run.h"

namespace Quillway::App {

using namespace Platform;

namespace {

constexpr float kFixedFrameTime = 1.0f / 60.0f;

int CycleLength(Engine& engine) {
    return std::max(1, static_cast<int>(LevelLoader::ShippedCycle(engine.Content()).size()));
}

// Names the moment a picture is taken at, once per level: menu, drawing, driving, boss, end.
class Photographer {
public:
    // The folder is made (or refused) before the run, by PrepareScreenshotsFolder.
    Photographer(Engine& engine, std::string dir) : engine_(engine), dir_(std::move(dir)) {}
    // The level just played keeps showing its last panel for a few frames: no more pictures of it.
    void NewLevel(int index, const Scene* finished) {
        index_ = index;
        finished_ = finished;
        taken_.clear();
    }
    void Take(const std::string& moment) {
        if (dir_.empty() || taken_.find("|" + moment + "|") != std::string::npos) return;
        if (finished_ && engine_.ActiveScene() == finished_) return;
        taken_ += "|" + moment + "|";
        Scene* scene = engine_.ActiveScene();
        char name[160];
        std::snprintf(name, sizeof name, "level%02d_%s_%s.png", index_, scene ? scene->Name().c_str() : "none",
                      moment.c_str());
        engine_.Service<Renderer>().RequestScreenshot(std::filesystem::path(dir_) / name);
    }

private:
    Engine& engine_;
    std::string dir_;
    int index_ = 0;
    const Scene* finished_ = nullptr;
    std::string taken_;
};

// One autoplay run, whatever shows it: the player, the pictures, one report line per level and
// the summary. The caller runs the frames: BeforeFrame, one engine frame of kFixedFrameTime, then
// AfterFrame, until AfterFrame says the run is over.
class AutoplaySession {
public:
    AutoplaySession(Engine& engine, const Options& o)
        : engine_(engine),
          options_(o),
          wanted_(o.levels > 0 ? o.levels : (o.cycle ? CycleLength(engine) : 1)),
          player_(engine),
          camera_(engine, o.screenshotsDir) {
        camera_.NewLevel(1, nullptr);
        FrameProfile::Enable(o.profile);
        FrameProfile::Reset();
    }

    bool Done() const { return played_ >= wanted_ || failed_; }
    bool Failed() const { return failed_; }
    void BeforeFrame() {
        ResumeWhenShown();
        player_.BeforeFrame();
    }

    // False once the run is over: every level played, a scene refused, or no progress.
    bool AfterFrame() {
        if (!engine_.LastLoadError().empty()) failed_ = true;
        if (failed_) return false;
        ++framesThisLevel_;
        TakePictures();
        if (auto result = player_.TakeResult()) Report(*result);
        if (framesThisLevel_ > kMaxFramesPerLevel) {
            std::fprintf(stderr, "quillway: autoplay made no progress for %lld frames; stopping\n", framesThisLevel_);
            failed_ = true;
        }
        return !Done();
    }

    // After the last frame: the pending picture of the last panel, then the summary.
    int Finish() {
        if (failed_) return 1;
        for (int i = 0; i < 3 && engine_.Service<Renderer>().ScreenshotPending(); ++i)
            engine_.RunFrame(kFixedFrameTime);
        std::printf("autoplay: %d of %d levels won\n", won_, played_);
        if (int failed = engine_.Service<Renderer>().FailedScreenshots()) {
            std::fprintf(stderr, "quillway: %d picture(s) could not be written into %s (see the errors above)\n",
                         failed, options_.screenshotsDir.c_str());
            return 1;
        }
        return won_ == played_ ? 0 : 1;
    }

private:
    // Hiding the page or the window pauses the game for a person, who resumes it; the run plays on
    // once it is shown again, or it would wait on the pause panel for ever.
    void ResumeWhenShown() {
        if (!engine_.Service<AppLifecycle>().IsShown()) return;
        Scene* scene = engine_.ActiveScene();
        if (auto* pause = scene ? scene->FindFirst<PauseControl>() : nullptr; pause && pause->IsPaused())
            pause->Resume();
    }

    void TakePictures() {
        Scene* scene = engine_.ActiveScene();
        auto* canvas = scene ? scene->FindFirst<CanvasControl>() : nullptr;
        if (!canvas) return;
        std::string panel = canvas->ShownPanel();
        if (panel == "menu") camera_.Take("menu");
        if (std::string(player_.PhaseName()) == "drawing" && framesThisLevel_ % 20 == 0) camera_.Take("drawing");
        // A moment after each phase begins, so the camera has settled.
        std::string phase = player_.PhaseName();
        if (player_.PhaseChanged()) phaseFrames_ = 0;
        ++phaseFrames_;
        auto* boss = scene->FindFirst<Character::BossGiantPresenter>();
        if (boss && !bossSeen_) bossFrames_ = 0;
        bossSeen_ = boss != nullptr;
        ++bossFrames_;
        if (phase == "driving" && !boss && phaseFrames_ == 150) camera_.Take("driving");
        if (phase == "driving" && boss && bossFrames_ == 45) camera_.Take("boss");
        if (panel == "win" || panel == "lost") camera_.Take(panel);
    }

    void Report(const Autoplay::LevelResult& result) {
        ++played_;
        if (result.Won()) ++won_;
        std::printf(
            "level %d  %-10s  %-40s  %6lld frames  %7.1f s  allies seated %d  enemies killed %d  "
            "car health %d  route %.1f  boss %.1f s\n",
            result.number, result.scene.c_str(), result.outcome.c_str(), result.frames, result.gameSeconds,
            result.alliesSeated, result.enemiesKilled, result.carHealth, result.routeLength, result.bossSeconds);
        if (options_.profile) {
            std::printf("%s",
                        FrameProfile::Table("level " + std::to_string(result.number) + " " + result.scene).c_str());
            FrameProfile::Reset();
        }
        std::fflush(stdout);
        framesThisLevel_ = 0;
        camera_.NewLevel(played_ + 1, engine_.ActiveScene());
    }

    static constexpr long long kMaxFramesPerLevel = 60LL * 60 * 6;
    Engine& engine_;
    const Options& options_;
    const int wanted_;
    Autoplay::AutoPlayer player_;
    Photographer camera_;
    int played_ = 0, won_ = 0;
    bool failed_ = false;
    long long framesThisLevel_ = 0;
    int phaseFrames_ = 0, bossFrames_ = 0;
    bool bossSeen_ = false;
};

// In the window game time follows the real time (times the speed) evenly: each shown frame runs
// the real time since the last one as frames of equal length near the fixed frame (one at speed 1,
// never one then two), drawing only the last; headless runs keep the fixed frames. When the
// machine cannot keep up, the game slows down instead of piling up frames. Once done, the last
// panel stays up a moment.
int RunInWindow(Engine& engine, const Options& o) {
    constexpr double kMostOwedSeconds = 0.05;
    constexpr int kLingerFrames = 90;
    AutoplaySession session(engine, o);
    Renderer& renderer = engine.Service<Renderer>();
    int lingerLeft = kLingerFrames * o.speed;
    int rc = RunWindow(engine, o, [&](Engine& e, double real) {
        const FrameSplit split = SplitFrameTime(std::min(real * o.speed, kMostOwedSeconds * o.speed), kFixedFrameTime);
        const int n = split.count;
        const float frameTime = split.seconds;
        for (int i = 0; i < n && lingerLeft > 0 && !session.Failed(); ++i) {
            renderer.SetDrawsToWindow(i == n - 1);
            if (session.Done()) {
                e.RunFrame(frameTime);
                --lingerLeft;
            } else {
                session.BeforeFrame();
                e.RunFrame(frameTime);
                session.AfterFrame();
            }
        }
        renderer.SetDrawsToWindow(true);
        return lingerLeft > 0 && !session.Failed();
    });
    if (rc != 0) return rc;
    return session.Finish();
}

}  // namespace

bool PrepareScreenshotsFolder(const Options& o, std::string& error) {
    if (o.screenshotsDir.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(o.screenshotsDir, ec);
    if (!ec && std::filesystem::is_directory(o.screenshotsDir, ec)) return true;
    error = "cannot write pictures into " + o.screenshotsDir + ": " + (ec ? ec.message() : "it is not a folder");
    return false;
}

int RunAutoplay(Engine& engine, const Options& o) {
    if (!engine.Config().headless) return RunInWindow(engine, o);
    if (!engine.LoadSceneNow(o.FirstScene())) return 1;
    AutoplaySession session(engine, o);
    do {
        session.BeforeFrame();
        engine.RunFrame(kFixedFrameTime);
    } while (session.AfterFrame());
    return session.Finish();
}

struct AutoplaySteps::State {
    State(Engine& e, const Options& o) : engine(e), session(e, o) {}
    Engine& engine;
    AutoplaySession session;
};

AutoplaySteps::AutoplaySteps(Engine& engine, const Options& o) {
    if (!engine.LoadSceneNow(o.FirstScene())) {
        exitCode_ = 1;
        return;
    }
    state_ = std::make_unique<State>(engine, o);
}

AutoplaySteps::~AutoplaySteps() = default;

bool AutoplaySteps::Step() {
    if (!state_) return false;
    state_->session.BeforeFrame();
    state_->engine.RunFrame(kFixedFrameTime);
    if (state_->session.AfterFrame()) return true;
    exitCode_ = state_->session.Finish();
    std::fflush(stdout);
    state_.reset();
    return false;
}

}  // namespace Quillway::App
