#include "platform/services/atomic_file_writer.h"

#include <unistd.h>

#include <utility>

#include "platform/services/atomic_file.h"

namespace Quillway::Platform {

AtomicFileWriter::AtomicFileWriter(std::filesystem::path file) : file_(std::move(file)), ownerPid_(::getpid()) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (!thread_) return;
    if (Inline()) {
        // A forked child's copy of a thread that only the parent has: nothing to join.
        (void)thread_.release();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_->join();
}

bool AtomicFileWriter::Inline() const {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return ::getpid() != ownerPid_;
#endif
}

std::unique_lock<std::mutex> AtomicFileWriter::Lock() {
    // A forked child may have copied the mutex locked by the parent's thread; no other thread
    // of the child can touch the state.
    if (Inline()) return std::unique_lock<std::mutex>(mutex_, std::defer_lock);
    return std::unique_lock<std::mutex>(mutex_);
}

void AtomicFileWriter::Write(const std::string& contents) {
    std::string error;
    if (AtomicFile::Replace(file_, contents, &error)) return;
    auto lock = Lock();
    errors_.push_back(std::move(error));
    failed_.store(true, std::memory_order_release);
}

void AtomicFileWriter::Submit(std::string contents) {
    if (Inline()) return Write(contents);
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(contents);
        if (!thread_) thread_ = std::make_unique<std::thread>([this] { Run(); });
    }
    wake_.notify_one();
}

void AtomicFileWriter::Wait() {
    if (Inline()) return;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
}

std::vector<std::string> AtomicFileWriter::TakeErrors() {
    if (!failed_.load(std::memory_order_acquire)) return {};  // the usual case, asked every frame
    auto lock = Lock();
    failed_.store(false, std::memory_order_relaxed);
    return std::exchange(errors_, {});
}

void AtomicFileWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (!pending_) return;  // stopping, and everything is written
        std::string contents = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        lock.unlock();
        Write(contents);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace Quillway::Platform
