#include "platform/content/folder_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace Quillway::Platform::FolderFile {

std::string KindOf(unsigned mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

namespace {

// Purely lexical, so both paths must already be canonical. Against /a/b, the file /a/b/x gives "x"
// and passes, while /a/bc/x gives "../bc/x" and fails, although a plain prefix comparison would
// accept it. The folder itself gives "." and passes here; the later file-type test refuses it.
bool Inside(const fs::path& file, const fs::path& folder) {
    fs::path rel = file.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

Status Check(const fs::path& folder, const fs::path& relative, fs::path& resolved, std::string& why) {
    std::error_code ec;
    // The folder is made canonical as well; otherwise a link in its own path would make every
    // entry look as if it lay outside.
    fs::path realFolder = fs::canonical(folder, ec);
    if (ec) {
        why = "cannot open the folder " + folder.string() + ": " + ec.message();
        return Status::Refused;
    }
    fs::path entry = folder / relative;
    struct stat link {};
    // lstat looks at the entry itself, so a link to nothing still counts as present and is refused
    // below. Only an entry that does not exist is Missing, which OpenForAppend takes as leave to
    // create it.
    if (::lstat(entry.c_str(), &link) != 0) {
        if (errno == ENOENT) return Status::Missing;
        why = std::strerror(errno);
        return Status::Refused;
    }
    resolved = fs::canonical(entry, ec);
    if (ec) {
        if (ec == std::errc::too_many_symbolic_link_levels)
            why = "a symbolic link loop; refused";
        else if (ec == std::errc::no_such_file_or_directory)
            why = "a symbolic link to nothing";
        else
            why = ec.message();
        return Status::Refused;
    }
    if (!Inside(resolved, realFolder)) {
        why = "leads outside the folder (to " + resolved.string() + "); refused, not followed";
        return Status::Refused;
    }
    struct stat st {};
    if (::stat(resolved.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return Status::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "is " + KindOf(st.st_mode) + ", not a file; refused";
        return Status::Refused;
    }
    return Status::Ok;
}

Status Read(const fs::path& folder, const fs::path& relative, std::size_t maxBytes, std::string& text,
            std::string& why) {
    fs::path resolved;
    Status s = Check(folder, relative, resolved, why);
    if (s != Status::Ok) return s;
    // Non-blocking, so that an entry swapped for a FIFO after the check still cannot hang the read.
    int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return Status::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "is " + KindOf(st.st_mode) + ", not a file; refused";
        ::close(fd);
        return Status::Refused;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = "is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
              " a file of this folder may hold";
        ::close(fd);
        return Status::Unreadable;
    }
    text.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return Status::Unreadable;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > maxBytes) {
            why = "grew past the " + std::to_string(maxBytes) + " bytes a file of this folder may hold";
            ::close(fd);
            return Status::Unreadable;
        }
    }
    ::close(fd);
    return Status::Ok;
}

// The caller owns the returned descriptor and must close it. A file created here is readable and
// writable by its owner only.
int OpenForAppend(const fs::path& folder, const fs::path& relative, std::string& why) {
    fs::path resolved;
    Status s = Check(folder, relative, resolved, why);
    if (s == Status::Refused) return -1;
    // Check sets resolved only for an existing entry, so the path of a new file is joined here.
    if (s == Status::Missing) resolved = folder / relative;
    // O_NOFOLLOW: an entry that became a link after the check is refused rather than followed.
    int fd = ::open(resolved.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "is " + KindOf(st.st_mode) + ", not a file; refused";
        ::close(fd);
        return -1;
    }
    // Non-blocking mode was needed only for the open; clearing it gives the caller ordinary
    // blocking writes.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace Quillway::Platform::FolderFile
