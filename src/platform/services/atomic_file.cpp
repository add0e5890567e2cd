#include "platform/services/atomic_file.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace Quillway::Platform {

namespace {

constexpr std::string_view kTempInfix = ".tmp-";

// Returns false so that callers can report and leave in one statement; a null `error` means the
// caller does not want the reason.
bool Fail(std::string* error, std::string what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
    return false;
}

int stopAtWrite = 0;  // counts down the writes left before the stop; 0 when disarmed
AtomicFile::StopPoint stopPoint = AtomicFile::StopPoint::BeforeWrite;

void StopHere(AtomicFile::StopPoint point, bool lastWrite) {
    if (lastWrite && point == stopPoint) ::kill(::getpid(), SIGKILL);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // A short write is normal, so the view is trimmed by what was taken until nothing is left.
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

std::filesystem::path AtomicFile::TemporaryFor(const std::filesystem::path& file) {
    // For "save.json" in process 4211 this gives "save.json.tmp-4211". It stays in the target's
    // folder because rename cannot cross file systems.
    return file.string() + std::string(kTempInfix) + std::to_string(::getpid());
}

void AtomicFile::StopAtWriteForTest(int write, StopPoint point) {
    stopAtWrite = write;
    stopPoint = point;
}

bool AtomicFile::Replace(const std::filesystem::path& file, std::string_view contents, std::string* error) {
    const bool stop = stopAtWrite > 0 && --stopAtWrite == 0;
    StopHere(StopPoint::BeforeWrite, stop);
    const std::filesystem::path temp = TemporaryFor(file);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(error, "cannot create " + temp.string(), errno);
    if (!WriteAll(fd, contents) || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(error, "cannot write " + temp.string(), err);
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Fail(error, "cannot write " + temp.string(), err);
    }
    StopHere(StopPoint::AfterTempWrite, stop);
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Fail(error, "cannot rename " + temp.string() + " over " + file.string(), err);
    }
    StopHere(StopPoint::AfterRename, stop);
    // The rename is durable only once the folder itself is flushed.
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return Fail(error, "cannot open folder " + folder.string(), errno);
    int rc = ::fsync(dir);
    int err = errno;
    ::close(dir);
    if (rc != 0 && err != EINVAL) return Fail(error, "cannot flush folder " + folder.string(), err);
#ifdef __EMSCRIPTEN__
    // In a page the file lives in memory until the page copies it into the browser's storage.
    EM_ASM({
        if (Module.quillwaySync) Module.quillwaySync();
    });
#endif
    return true;
}

// A temporary bearing this process's own number also counts as stale, since numbers are reused, so
// call this before a Replace of the same file is under way.
void AtomicFile::RemoveStaleTemporaries(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = file.filename().string() + std::string(kTempInfix);
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const std::string pidText = name.substr(prefix.size());
        long pid = 0;
        auto [end, perr] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
        // The whole rest of the name must be a positive number, so "save.json.tmp-12x" is left
        // alone. Zero and negative values would make kill address process groups.
        if (perr != std::errc() || end != pidText.data() + pidText.size() || pid <= 0) continue;
        // Another live process may be in the middle of its write: leave its file alone.
        bool alive = pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        if (!alive) std::filesystem::remove(it->path(), ec);
    }
}

}  // namespace Quillway::Platform
