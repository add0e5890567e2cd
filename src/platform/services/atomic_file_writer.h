#pragma once
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Quillway::Platform {

// Writes a file's successive contents with AtomicFile::Replace on a thread of its own, so that
// the caller never waits on the disk. Writes land in the order they were handed over; a state
// handed over while an older one still waits replaces it unwritten, so the file only ever moves
// forward. In the browser (no threads) and in a forked child (the thread stayed in the parent)
// each write is made at once, on the caller's thread.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path file);
    // Writes what is still waiting, then ends the thread.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // The file's next state.
    void Submit(std::string contents);
    // Returns once every state handed over so far is written or has failed.
    void Wait();
    // Why each write failed since the last call, oldest first.
    std::vector<std::string> TakeErrors();

    const std::filesystem::path& File() const { return file_; }

private:
    bool Inline() const;
    std::unique_lock<std::mutex> Lock();
    void Write(const std::string& contents);  // the failure, if any, goes to errors_
    void Run();

    std::filesystem::path file_;
    int ownerPid_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<std::string> pending_;
    bool busy_ = false;
    bool stop_ = false;
    std::vector<std::string> errors_;
    std::atomic<bool> failed_{false};      // errors_ holds one
    std::unique_ptr<std::thread> thread_;  // started by the first write
};

}  // namespace Quillway::Platform
