#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace Quillway::Platform {

// Replaces a file's contents so that a reader (or the next launch, after a crash or power loss)
// sees either the old file or the new one, never a mix: the bytes go to a temporary file in the
// same folder, are flushed to the disk, renamed over the target, and the folder entry is flushed.
class AtomicFile {
public:
    // False, with the reason in `error`, when any step fails; the old file is then untouched.
    static bool Replace(const std::filesystem::path& file, std::string_view contents, std::string* error = nullptr);
    // The temporary file this process uses for `file` (one per process, so writers never share one).
    static std::filesystem::path TemporaryFor(const std::filesystem::path& file);
    // Removes temporary files of `file` left by processes that died mid-write.
    static void RemoveStaleTemporaries(const std::filesystem::path& file);

    // For crash tests, in a child process: the `write`-th Replace from now (from 1) kills the
    // process with SIGKILL at `point`, as a crash or power loss would. 0 disarms.
    enum class StopPoint { BeforeWrite, AfterTempWrite, AfterRename };
    static void StopAtWriteForTest(int write, StopPoint point);
};

}  // namespace Quillway::Platform
