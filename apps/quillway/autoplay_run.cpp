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
#include "ui/canvas_control.h"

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
    Photographer(Engine& engine, std::string dir) : engine_(engine), dir_(std::move(dir)) {
        if (!dir_.empty()) std::filesystem::create_directories(dir_);
    }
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

}  // namespace

int RunAutoplay(Engine& engine, const Options& o) {
    const int wanted = o.levels > 0 ? o.levels : (o.cycle ? CycleLength(engine) : 1);
    if (!engine.LoadSceneNow(o.FirstScene())) return 1;
    Autoplay::AutoPlayer player(engine);
    Photographer camera(engine, o.screenshotsDir);
    int played = 0, won = 0;
    long long framesThisLevel = 0;
    const long long kMaxFramesPerLevel = 60LL * 60 * 6;
    camera.NewLevel(1, nullptr);
    FrameProfile::Enable(o.profile);
    FrameProfile::Reset();
    int phaseFrames = 0, bossFrames = 0;
    bool bossSeen = false;
    while (played < wanted) {
        player.BeforeFrame();
        engine.RunFrame(kFixedFrameTime);
        if (!engine.LastLoadError().empty()) return 1;
        ++framesThisLevel;
        Scene* scene = engine.ActiveScene();
        if (auto* canvas = scene ? scene->FindFirst<CanvasControl>() : nullptr) {
            std::string panel = canvas->ShownPanel();
            if (panel == "menu") camera.Take("menu");
            if (std::string(player.PhaseName()) == "drawing" && framesThisLevel % 20 == 0) camera.Take("drawing");
            // A moment after each phase begins, so the camera has settled.
            std::string phase = player.PhaseName();
            if (player.PhaseChanged()) phaseFrames = 0;
            ++phaseFrames;
            auto* boss = scene->FindFirst<Character::BossGiantPresenter>();
            if (boss && !bossSeen) bossFrames = 0;
            bossSeen = boss != nullptr;
            ++bossFrames;
            if (phase == "driving" && !boss && phaseFrames == 150) camera.Take("driving");
            if (phase == "driving" && boss && bossFrames == 45) camera.Take("boss");
            if (panel == "win" || panel == "lost") camera.Take(panel);
        }
        if (auto result = player.TakeResult()) {
            ++played;
            if (result->Won()) ++won;
            std::printf("level %d  %-10s  %-40s  %6lld frames  %7.1f s  allies seated %d  enemies killed %d\n",
                        result->number, result->scene.c_str(), result->outcome.c_str(), result->frames,
                        result->gameSeconds, result->alliesSeated, result->enemiesKilled);
            if (o.profile) {
                std::printf(
                    "%s", FrameProfile::Table("level " + std::to_string(result->number) + " " + result->scene).c_str());
                FrameProfile::Reset();
            }
            std::fflush(stdout);
            framesThisLevel = 0;
            camera.NewLevel(played + 1, engine.ActiveScene());
        }
        if (framesThisLevel > kMaxFramesPerLevel) {
            std::fprintf(stderr, "quillway: autoplay made no progress for %lld frames; stopping\n", framesThisLevel);
            return 1;
        }
    }
    // Let a pending picture of the last panel be taken.
    for (int i = 0; i < 3 && engine.Service<Renderer>().ScreenshotPending(); ++i) engine.RunFrame(kFixedFrameTime);
    std::printf("autoplay: %d of %d levels won\n", won, played);
    return won == played ? 0 : 1;
}

}  // namespace Quillway::App
