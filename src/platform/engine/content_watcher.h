#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace Quillway::Platform {

// Live reload (--watch): looks at the content folder at most every kPollInterval of real time, at
// the end of a frame, and when files were saved, added or removed asks the engine to reload
// (Engine::RequestContentReload), which restarts the active scene with them at the start of the
// next frame or keeps it and shows why not. A look stats every file of the folder (about 150:
// well under a millisecond); nothing else happens per frame. Created by the first use of
// Service<ContentWatcher>(), which takes the folder as it is then. Main thread only.
class ContentWatcher : public EngineService {
public:
    static constexpr std::chrono::milliseconds kPollInterval{100};

    explicit ContentWatcher(Engine& engine);

    // Looks now; the files found changed since the last look (relative, '/'-separated, sorted),
    // already handed to the engine.
    std::vector<std::string> Poll();

    void EndFrame(Engine& engine) override;

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::map<std::string, Stamp> Scan() const;

    Engine& engine_;
    std::map<std::string, Stamp> seen_;
    std::chrono::steady_clock::time_point lastPoll_;
};

}  // namespace Quillway::Platform
