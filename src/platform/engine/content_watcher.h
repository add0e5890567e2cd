#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"

namespace Quillway::Platform {

// Live reload (--watch): looks at the content folder at the end of frames and when files were
// saved, added or removed asks the engine to reload (Engine::RequestContentReload), which
// restarts the active scene with them at the start of the next frame or keeps it and shows why
// not. A look lists the folders and stats each file once, by its path under the folder (no path
// is resolved), kSliceFiles files a frame, so that a folder of ten thousand files costs a frame
// no more than one of a thousand. The next look starts kPollInterval of real time after a look
// ends, or kScanShare times the time the look took if that is longer. A JSON file that does not
// parse right after it changed is taken for a save still being written: it is held back until it
// parses, or until it has stayed the same for kSettle of real time (then it is handed on, and
// refused with its reasons); one that was whole when handed on but not when the reload read it
// (the next save began in between) is held back again rather than refused. Created by the first
// use of Service<ContentWatcher>(), which takes the folder as it is then. Main thread only.
class ContentWatcher : public EngineService {
public:
    static constexpr std::chrono::milliseconds kPollInterval{100};
    static constexpr int kScanShare = 10;
    static constexpr size_t kSliceFiles = 500;
    static constexpr std::chrono::milliseconds kSettle{300};

    explicit ContentWatcher(Engine& engine);

    // Looks now, at the whole folder; the files found changed since the last look (relative,
    // '/'-separated, sorted), already handed to the engine. A held-back file comes once it is
    // whole or settled.
    std::vector<std::string> Poll();
    // How long the last look took (its slices, added up), and the wait before the next one.
    std::chrono::steady_clock::duration LastScan() const { return lastScan_; }
    std::chrono::steady_clock::duration Interval() const { return interval_; }

    void EndFrame(Engine& engine) override;
    // A file handed on whole that the reload then read half-written (a newer save began in
    // between) is held back again instead of refused.
    bool RetryRefusedReload(const std::vector<std::string>& files) override;

private:
    struct Stamp {
        int64_t time = 0;  // modification time, nanoseconds
        uint64_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    using Listing = std::vector<std::pair<std::string, Stamp>>;  // sorted by path
    struct Held {
        Stamp stamp;
        std::chrono::steady_clock::time_point since;  // when the watcher first saw this stamp
    };
    struct Handed {  // the last stamp a file was handed on with
        Stamp stamp;
        bool settled = false;  // handed on broken, after the settle time
    };
    void BeginScan();
    bool ContinueScan(size_t files);  // true once the look has listed the whole folder
    Listing EndScan();                // the look's listing, sorted; its time sets the next look's
    std::vector<std::string> FinishScan();
    bool Whole(const std::string& relative) const;
    std::optional<Stamp> StampOf(const std::string& relative) const;

    Engine& engine_;
    Listing seen_;
    std::map<std::string, Held> held_;
    std::map<std::string, Handed> handed_;
    std::optional<std::filesystem::recursive_directory_iterator> walk_;  // the look in progress
    Listing listing_;                                                    // what it found so far
    bool walkFailed_ = false;
    std::chrono::steady_clock::duration busy_{};
    std::chrono::steady_clock::time_point lastPoll_;  // when the last look ended
    std::chrono::steady_clock::duration lastScan_{};
    std::chrono::steady_clock::duration interval_ = kPollInterval;
};

}  // namespace Quillway::Platform
