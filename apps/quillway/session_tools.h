#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "options.h"
#include "platform/engine/engine.h"
#include "platform/input/input_script.h"

namespace Quillway::App {

// The command line's recording and replay: --input-script (a hand-written script, or a recorded
// session replayed from its header on a fresh temporary store), --record and --state-hash.
// Made before the engine (Prepare may change its configuration), started once it exists, and
// finished after the run; the temporary store goes with this object, after the engine.
class SessionTools {
public:
    SessionTools() = default;
    ~SessionTools();
    SessionTools(const SessionTools&) = delete;
    SessionTools& operator=(const SessionTools&) = delete;

    // Reads the input script and, for a recorded session, takes its seed and scene and points the
    // data folder at a fresh temporary one. False (with the reason) when it cannot.
    bool Prepare(Options& options, Platform::EngineConfig& config, std::string& error);
    // Seeds the replay's store, warns when the content changed since the recording, opens the
    // recording. The input driver is made here, before the first scene, in both cases, so that a
    // recording and its replay create it at the same moment.
    bool Start(Platform::Engine& engine, const Options& options, std::string& error);
    // Closes the recording (with the state hash the session ended with) and prints the state hash,
    // as asked; a replay of a recording compares its end with the recording's. False, said on
    // stderr, when the recording could not be written or the replay went another way.
    bool Finish(Platform::Engine& engine, const Options& options);

    const Platform::InputScript* Script() const { return script_ ? &*script_ : nullptr; }
    // A recorded change of the application (hidden, shown, focus), as the window reports it.
    static void ApplyAppStep(Platform::Engine& engine, const Platform::InputScript::Step& step);
    bool Replaying() const { return script_ && script_->Version() >= 2; }

private:
    void OnShown(bool shown);
    void OnFocused(bool focused);

    Platform::Engine* recording_ = nullptr;  // subscribed to its application lifecycle
    std::optional<Platform::InputScript> script_;
    Platform::InputRecorder recorder_;
    std::filesystem::path tempStore_;
};

// The state hash of the engine's active scene and store, as 16 hex digits, and as the line
// "state hash <hex>".
std::string StateHash(Platform::Engine& engine);
std::string StateHashLine(Platform::Engine& engine);

}  // namespace Quillway::App
