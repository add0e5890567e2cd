#include "session_tools.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/content/content_hash.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/state_hash.h"
#include "platform/core/time.h"
#include "platform/input/input_driver.h"
#include "platform/services/app_lifecycle.h"
#include "platform/services/settings_store.h"
#include "platform/services/social_sdk.h"

namespace Quillway::App {

namespace fs = std::filesystem;
using namespace Platform;

// Only a folder made by Prepare is stored in tempStore_, so a data folder chosen by the user is
// not deleted. The error_code overload reports a failed removal without throwing out of the
// destructor; the result is ignored.
SessionTools::~SessionTools() {
    if (tempStore_.empty()) return;
    std::error_code ec;
    fs::remove_all(tempStore_, ec);
}

// A hand-written script stops at the Replaying test: it is loaded, but the seed, scene and data
// folder stay as the command line set them.
bool SessionTools::Prepare(Options& options, EngineConfig& config, std::string& error) {
    if (options.inputScript.empty()) return true;
    script_ = InputScript::Load(options.inputScript, error);
    if (!script_) return false;
    if (!Replaying()) return true;
    const InputScript::Header& header = script_->SessionHeader();
    config.seed = header.seed;
    // A session that began at the boot scene replays from it as a run without --scene does.
    if (!header.scene.empty() && header.scene != Options{}.FirstScene()) options.scene = header.scene;
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and it
    // creates a folder with a unique name. Two replays running at once therefore get separate
    // stores.
    std::string pattern = (fs::temp_directory_path() / "quillway-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        error = "no temporary folder for the replay's store";
        return false;
    }
    tempStore_ = pattern;
    config.dataDir = tempStore_;
    return true;
}

// The replay part comes first, so when a replay is itself recorded, the new header holds the store
// values that were just seeded.
bool SessionTools::Start(Engine& engine, const Options& options, std::string& error) {
    if (Replaying()) {
        const InputScript::Header& header = script_->SessionHeader();
        SettingsStore& store = engine.Service<SettingsStore>();
        {
            SettingsStore::Batch batch(store);
            for (auto& [key, value] : header.store) store.SetInt(key, value);
        }
        std::string here = ContentHash(engine.Content().Root());
        if (!header.contentHash.empty() && header.contentHash != here)
            Log::Warning("input script '" + options.inputScript + "' was recorded on other content (hash " +
                         header.contentHash + ", this content " + here + "); replaying it anyway");
        engine.Service<InputDriver>();
    }
    if (options.recordFile.empty()) return true;
    InputScript::Header header;
    // Taken from the engine's configuration because Prepare puts a replayed seed there and leaves
    // options.seed alone.
    header.seed = engine.Config().seed;
    header.scene = options.FirstScene();
    header.contentHash = ContentHash(engine.Content().Root());
    header.store = engine.Service<SettingsStore>().Values();
    // Opened before anything is attached, so a failure leaves the driver and the lifecycle without
    // links to this object.
    if (!recorder_.Open(options.recordFile, header, error)) return false;
    engine.Service<InputDriver>().SetRecorder(&recorder_);
    // The game pauses when the window hides or loses focus: that is part of the session too.
    AppLifecycle& app = engine.Service<AppLifecycle>();
    app.ShownChanged.Subscribe(this, &SessionTools::OnShown);
    app.FocusChanged.Subscribe(this, &SessionTools::OnFocused);
    // Also serves as the mark that both subscriptions exist; Finish removes them only when it is
    // set.
    recording_ = &engine;
    return true;
}

bool SessionTools::Finish(Engine& engine, const Options& options) {
    if (recording_) {
        AppLifecycle& app = engine.Service<AppLifecycle>();
        app.ShownChanged.Unsubscribe(this, &SessionTools::OnShown);
        app.FocusChanged.Unsubscribe(this, &SessionTools::OnFocused);
        recording_ = nullptr;
    }
    bool ok = true;
    // The hash walks the whole scene: made only for a run that records, prints or checks it.
    const bool checks = script_ && script_->ClosesWithHash();
    const std::string hash = recorder_.IsOpen() || options.stateHash || checks ? StateHash(engine) : "";
    if (recorder_.IsOpen()) {
        if (auto* driver = engine.FindService<InputDriver>()) driver->SetRecorder(nullptr);
        std::string error;
        if (recorder_.Finish(Time::FrameCount(), hash, error)) {
            std::printf("recorded %lld frames: %s\n", Time::FrameCount(), options.recordFile.c_str());
        } else {
            std::fprintf(stderr, "quillway: %s\n", error.c_str());
            ok = false;
        }
    }
    if (options.stateHash) std::printf("state hash %s\n", hash.c_str());
    std::fflush(stdout);
    // A recording knows where it ended; its replay says when it went another way. A replay told to
    // run other than the recorded frames (--frames) has nothing to compare.
    if (checks) {
        const std::string& recorded = script_->ClosingHash();
        if (recorded.empty()) {
            std::fprintf(stderr,
                         "quillway: the recording '%s' was cut short: it has no closing state hash, so its replay "
                         "cannot be checked\n",
                         options.inputScript.c_str());
            ok = false;
        } else if (Time::FrameCount() == script_->EndFrame() && recorded != hash) {
            std::fprintf(stderr,
                         "quillway: the replay of '%s' went another way than the recording: it ended in state hash "
                         "%s, the recording in state hash %s\n",
                         options.inputScript.c_str(), hash.c_str(), recorded.c_str());
            ok = false;
        }
    }
    return ok;
}

void SessionTools::OnShown(bool shown) {
    InputScript::Step step;
    step.kind = shown ? InputScript::Kind::AppShown : InputScript::Kind::AppHidden;
    recorder_.Note(step);
}

void SessionTools::OnFocused(bool focused) {
    InputScript::Step step;
    step.kind = focused ? InputScript::Kind::AppFocused : InputScript::Kind::AppUnfocused;
    recorder_.Note(step);
}

// The reverse of OnShown and OnFocused. Any kind other than AppShown, AppHidden or AppFocused
// counts as losing focus, so callers must pass application steps only.
void SessionTools::ApplyAppStep(Engine& engine, const InputScript::Step& step) {
    using Kind = InputScript::Kind;
    const bool shown = step.kind == Kind::AppShown;
    if (shown || step.kind == Kind::AppHidden) {
        // As the window does: the social layer's freeze, then the lifecycle.
        if (auto* social = engine.FindService<SocialSdk>()) social->NotifyShown(shown);
        engine.Service<AppLifecycle>().NotifyShown(shown);
    } else {
        engine.Service<AppLifecycle>().NotifyFocused(step.kind == Kind::AppFocused);
    }
}

std::string StateHash(Engine& engine) {
    const auto& counters = engine.Service<SettingsStore>().Values();
    Scene none("");
    uint64_t hash = HashSceneState(engine.ActiveScene() ? *engine.ActiveScene() : none, counters);
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

std::string StateHashLine(Engine& engine) { return "state hash " + StateHash(engine); }

}  // namespace Quillway::App
