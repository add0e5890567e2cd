#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/audio/wav_writer.h"
#include "platform/core/output_file.h"
#include "support/platform_limits.h"
#include "support/temp_content.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {
std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

// Where a user may point an output: a new or regular file is written (an old one emptied first);
// anything else is refused at once with the path and the reason, a FIFO without blocking on it.
TEST(OutputFile, WritesRegularFilesAndRefusesEverythingElse) {
    QW_SKIP_WITHOUT_KERNEL_FILES();
    Testing::TempContent dir;
    const auto root = dir.Root();
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0644), 0);
    dir.Write("old.txt", "a much longer text than what replaces it");
    dir.Write("plain.txt", "x");
    std::filesystem::create_directory(root / "folder");
    // Root writes through folder permissions; the kernel's /sys takes no new files from anyone.
    std::filesystem::create_directory(root / "locked");
    chmod((root / "locked").c_str(), 0500);
    const std::string unwritable = geteuid() == 0 ? "/sys/quillway-output" : (root / "locked" / "out").string();
    struct Case {
        std::string path;
        std::string error;  // empty: written
    };
    const Case cases[] = {
        {(root / "new.txt").string(), ""},
        {(root / "old.txt").string(), ""},
        {(root / "fifo").string(), (root / "fifo").string() + ": is a FIFO, not a regular file"},
        {"/dev/full", "/dev/full: is a character device, not a regular file"},
        {(root / "folder").string(), (root / "folder").string() + ": is a folder, not a regular file"},
        {"/proc/version", "/proc/version: is a file of the kernel (/proc or /sys), not a regular file"},
        {(root / "missing" / "out").string(), (root / "missing" / "out").string() + ": No such file or directory"},
        {(root / "plain.txt" / "out").string(), (root / "plain.txt" / "out").string() + ": Not a directory"},
        {unwritable, unwritable + ": Permission denied"},
    };
    for (const Case& c : cases) {
        OutputFile file;
        const bool opened = file.Open(c.path);
        EXPECT_EQ(opened, c.error.empty()) << c.path;
        if (!opened) {
            EXPECT_EQ(file.Error(), c.error);
            EXPECT_FALSE(file.Close()) << "a refused file stays failed: " << c.path;
            continue;
        }
        file.Write("written\n");
        EXPECT_TRUE(file.Close()) << file.Error();
        EXPECT_EQ(Read(c.path), "written\n");
    }
    chmod((root / "locked").c_str(), 0700);
}

// A write that fails half way (here the file size limit, as a full disk would) is kept with the
// path and reason; the WAV writer's Close says so, where it used to stop at the open.
TEST(OutputFile, AWriteThatFailsOnTheWayIsReportedAtClose) {
    QW_SKIP_WITHOUT_KERNEL_FILES();
    Testing::TempContent dir;
    const auto path = dir.Root() / "cut.wav";
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);  // the write returns EFBIG instead
    rlimit small = old;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    WavWriter wav;
    std::string why;
    const bool opened = wav.Open(path, 44100, 2, why);
    const std::vector<float> second(44100 * 2, 0.25f);
    wav.Write(second.data(), second.size());
    const bool closed = wav.Close();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    ASSERT_TRUE(opened) << why;
    EXPECT_FALSE(closed);
    EXPECT_EQ(wav.Error(), path.string() + ": File too large");
}
