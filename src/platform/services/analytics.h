#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace Quillway::Platform {

// The analytics sink: game events appended as JSON lines to "analytics.jsonl" in the data
// folder, one object per event, {"time": ISO 8601 UTC with milliseconds, "event": name, then the
// event's text fields}, and logged at information level.
//
// Events reported before Initialize are kept (with the time they happened) and written, in order,
// when Initialize runs; at most kMaxPending are kept, the oldest are dropped beyond that. Each
// line goes to the file in one append, so lines of a crashed process are whole or absent (a
// reader still skips a line that does not parse). Nothing here is progress: the file is not
// flushed to the disk per event. When the file cannot be opened the events are only logged.
class Analytics : public EngineService {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr size_t kMaxPending = 1000;

    explicit Analytics(Engine& engine);
    // A sink on a file of one's own choosing (tools, tests); an empty path only logs.
    explicit Analytics(std::filesystem::path file);
    ~Analytics() override;

    void Initialize();
    bool IsInitialized() const { return initialized_; }

    void ProgressionStart(const std::string& level) { Progression("progression_start", level); }
    void ProgressionComplete(const std::string& level) { Progression("progression_complete", level); }
    void ProgressionFail(const std::string& level) { Progression("progression_fail", level); }
    // Any other event; the fields "time" and "event" are the sink's own and cannot be set.
    void Event(const std::string& name, const std::map<std::string, std::string>& fields = {});

    const std::filesystem::path& File() const { return file_; }
    size_t PendingCount() const { return pending_.size(); }

private:
    void Progression(const std::string& name, const std::string& level) { Event(name, {{"level", level}}); }
    void Append(const std::string& line);

    std::filesystem::path file_;
    int fd_ = -1;
    bool initialized_ = false;
    std::vector<std::string> pending_;
};

}  // namespace Quillway::Platform
