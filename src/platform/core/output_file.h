#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Quillway::Platform {

// A file the game writes where the user points it (--record, --audio-out, --screenshot): only a
// regular file or a new one, never a FIFO (which would block), a device, a folder or a file of the
// kernel's /proc or /sys (which take writes and drop them). Every write and the close are checked;
// the first failure is kept as "PATH: reason" and later writes are skipped, so that the caller
// reports once, at the end. Buffered; main thread only.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or empties the file. False, with Error() set, when it is no file to write.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return fd_ >= 0; }

    void Write(const void* data, size_t size);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    // Overwrites bytes already written (a header patched with sizes), after flushing.
    void WriteAt(uint64_t offset, const void* data, size_t size);
    // Hands the buffered bytes to the system; false once anything failed.
    bool Flush();
    // Flushes and closes; false (and Error()) when anything failed since Open.
    bool Close();

    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

private:
    void Fail(const std::string& reason);
    void Fail(int error);

    int fd_ = -1;
    std::string path_;
    std::string error_;
    std::vector<unsigned char> buffer_;
};

}  // namespace Quillway::Platform
