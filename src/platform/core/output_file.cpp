#include "platform/core/output_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

namespace Quillway::Platform {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

// What a path is when it is no regular file, for "PATH: is a FIFO, not a regular file".
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

// The kernel's files look regular but are not storage.
bool KernelFile(int fd) {
#ifdef __linux__
    constexpr long kProc = 0x9fa0, kSys = 0x62656572;
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0) return false;
    return fs.f_type == kProc || fs.f_type == kSys;
#else
    (void)fd;
    return false;
#endif
}

bool WriteAll(int fd, const unsigned char* p, size_t n, off_t at, bool positioned, int& error) {
    while (n > 0) {
        ssize_t w = positioned ? ::pwrite(fd, p, n, at) : ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            error = w < 0 ? errno : ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
        at += w;
    }
    return true;
}

}  // namespace

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::Fail(const std::string& reason) {
    if (error_.empty()) error_ = path_ + ": " + reason;
}

void OutputFile::Fail(int error) { Fail(std::string(std::strerror(error))); }

bool OutputFile::Open(const std::filesystem::path& path) {
    if (fd_ >= 0) Close();
    path_ = path.string();
    error_.clear();
    buffer_.clear();
    auto refuse = [&](mode_t mode) {
        Fail(std::string("is ") + KindOf(mode) + ", not a regular file");
        return false;
    };
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return refuse(st.st_mode);
    } else if (errno != ENOENT) {
        Fail(errno);
        return false;
    }
    // Not blocking, in case a FIFO took the name since: its open then fails instead of waiting for
    // a reader. Emptied only once it is known to be a regular file.
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail(errno);
        return false;
    }
    auto give_up = [&] {
        ::close(fd);
        return false;
    };
    if (::fstat(fd, &st) != 0) {
        Fail(errno);
        return give_up();
    }
    if (!S_ISREG(st.st_mode)) {
        refuse(st.st_mode);
        return give_up();
    }
    if (KernelFile(fd)) {
        Fail("is a file of the kernel (/proc or /sys), not a regular file");
        return give_up();
    }
    if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
        Fail(errno);
        return give_up();
    }
    fd_ = fd;
    buffer_.reserve(kBufferBytes);
    return true;
}

void OutputFile::Write(const void* data, size_t size) {
    if (fd_ < 0 || Failed()) return;
    auto* p = static_cast<const unsigned char*>(data);
    if (buffer_.size() + size > kBufferBytes && !Flush()) return;
    if (size >= kBufferBytes) {
        int error = 0;
        if (!WriteAll(fd_, p, size, 0, false, error)) Fail(error);
        return;
    }
    buffer_.insert(buffer_.end(), p, p + size);
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t size) {
    if (!Flush()) return;
    int error = 0;
    if (!WriteAll(fd_, static_cast<const unsigned char*>(data), size, static_cast<off_t>(offset), true, error))
        Fail(error);
}

bool OutputFile::Flush() {
    if (fd_ < 0 || Failed()) return false;
    int error = 0;
    if (!buffer_.empty() && !WriteAll(fd_, buffer_.data(), buffer_.size(), 0, false, error)) Fail(error);
    buffer_.clear();
    return !Failed();
}

bool OutputFile::Close() {
    if (fd_ < 0) return !Failed();
    Flush();
    // Some file systems only report a failed write here.
    if (::close(fd_) != 0 && errno != EINTR) Fail(errno);
    fd_ = -1;
    return !Failed();
}

}  // namespace Quillway::Platform
