#pragma once

#include <memory>
#include <string>

#include "options.h"

namespace Quillway::Platform {
class Engine;
}

namespace Quillway::App {

// Autoplay over the level cycle: one report line per level and a summary on stdout; pictures of
// the key moments when asked. Headless it runs as fast as it can; in the window (the engine not
// headless) at normal speed, or options.speed times that, until the levels are played or the
// window is closed. Returns 0 when every level played was won.
int RunAutoplay(Platform::Engine& engine, const Options& options);

// Makes the --screenshots folder before the run; false, with the path and the reason, when
// there can be none (a file or a device in the way, no right to make it).
bool PrepareScreenshotsFolder(const Options& options, std::string& error);

// The same run, one fixed frame per Step(), for a caller whose frames come from elsewhere (the
// browser's animation callback); the caller draws them. Step() is false once the run is over and
// its summary printed; ExitCode() is then RunAutoplay's. The options must outlive it.
class AutoplaySteps {
public:
    AutoplaySteps(Platform::Engine& engine, const Options& options);
    ~AutoplaySteps();
    AutoplaySteps(const AutoplaySteps&) = delete;
    AutoplaySteps& operator=(const AutoplaySteps&) = delete;
    bool Step();
    int ExitCode() const { return exitCode_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    int exitCode_ = 0;
};

}  // namespace Quillway::App
