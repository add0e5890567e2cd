/*
 * Turns each game event into one line of JSON and appends it to a file, with a readable summary in
 * the log. Event stamps and formats the line at once; before Initialize the line waits in a
 * bounded queue, afterwards it goes straight to Append. Initialize opens the file once and drains
 * the queue in order. With no open descriptor Append does nothing, which is how the log-only mode
 * works.
 */
#include "platform/services/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/content/folder_file.h"
#include "platform/core/log.h"
#include "platform/services/data_folder.h"

namespace Quillway::Platform {

namespace {

std::filesystem::path AnalyticsFile(const Engine& engine) {
    const auto& dir = engine.Config().dataDir;
    // An empty path stands for having no data folder and is passed on as such, rather than
    // becoming a bare file name in the working directory.
    return dir.empty() ? std::filesystem::path{} : dir / Analytics::kFileName;
}

std::string IsoUtcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    // Padded to three digits below, so 7 ms is written as ".007Z" and the times sort as text.
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // The remainder is negative for a clock set before 1970.
    if (millis < 0) millis += 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char text[40];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    return text;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // write may take only part of the data, so the loop goes on from `done`; a call
        // interrupted by a signal is simply repeated.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

Analytics::Analytics(Engine& engine) : Analytics(AnalyticsFile(engine)) {}

Analytics::Analytics(std::filesystem::path file) : file_(std::move(file)) {}

Analytics::~Analytics() {
    if (fd_ >= 0) ::close(fd_);
}

void Analytics::Initialize() {
    if (initialized_) return;
    // Set before the file is opened, so a failed open is not tried again by a later call.
    initialized_ = true;
    if (!file_.empty()) {
        std::string error;
        // Only a regular file of the data folder: never a link out of it, a FIFO or a device.
        if (DataFolder::Ensure(file_.parent_path(), &error))
            fd_ = FolderFile::OpenForAppend(file_.parent_path(), file_.filename(), error);
        if (fd_ < 0)
            Log::Warning("analytics: cannot open " + file_.string() + " (" + error + "); events are only logged");
    }
    Log::Info("Analytics initialised" + (fd_ >= 0 ? ": " + file_.string() : std::string()));
    // The lines are already stamped and formatted, so they go directly to Append; sending them
    // through Event would log them twice and give them new times.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& line : pending) Append(line);
}

void Analytics::Event(const std::string& name, const std::map<std::string, std::string>& fields) {
    nlohmann::json doc = nlohmann::json::object();
    doc["time"] = IsoUtcNow();
    doc["event"] = name;
    std::string summary = "Analytics: " + name;
    for (auto& [key, value] : fields) {
        // Skipped so that a caller's field cannot overwrite the two values set above.
        if (key == "time" || key == "event") continue;
        doc[key] = value;
        summary += " " + key + " " + value;
    }
    Log::Info(summary);
    // Text that is not UTF-8 is written with replacement characters rather than refused.
    std::string line = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!initialized_) {
        // With 1000 lines waiting, the oldest makes room for the new one, so the queue never
        // exceeds kMaxPending.
        if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
        pending_.push_back(std::move(line));
        return;
    }
    Append(line);
}

void Analytics::Append(const std::string& line) {
    if (fd_ < 0) return;
    struct stat before {};
    // The size is taken before writing so a partial line can be undone: if 40 of 100 bytes reach a
    // file of 500, it is cut back to 500.
    const bool sized = ::fstat(fd_, &before) == 0;
    if (WriteAll(fd_, line)) return;
    // Saved at once, because ftruncate may overwrite errno.
    int err = errno;
    // A write cut short (a full disk, a file size limit) takes its part line back off the file.
    if (sized && ::ftruncate(fd_, before.st_size) != 0) err = errno;
    Log::Warning("analytics: cannot append to " + file_.string() + ": " + std::strerror(err));
}

}  // namespace Quillway::Platform
