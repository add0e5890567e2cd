#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/log.h"
#include "platform/services/analytics.h"
#include "platform/services/settings_store.h"
#include "support/platform_limits.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace Quillway;
using namespace Quillway::Platform;
using Testing::TempFolder;

namespace {

// An entry of the data folder in a shape the player (or a tool) may have left there.
struct Shape {
    const char* what;
    std::function<bool(const fs::path& entry, const fs::path& outside)> make;  // false: cannot here
    const char* reason;                                                        // in the warning
};

const Shape kShapes[] = {
    {"a link out of the folder",
     [](auto& e, auto& out) {
         fs::create_symlink(out, e);
         return true;
     },
     "leads outside the folder"},
    {"a link loop",
     [](auto& e, auto&) {
         fs::create_symlink(e.filename(), e);
         return true;
     },
     "a symbolic link loop"},
    // Emscripten's file system makes a plain file for either and says it succeeded.
    {"a FIFO", [](auto& e, auto&) { return ::mkfifo(e.c_str(), 0600) == 0 && fs::is_fifo(fs::symlink_status(e)); },
     "is a FIFO"},
    {"a device",
     [](auto& e, auto&) {
         return ::mknod(e.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0 && fs::is_character_file(fs::symlink_status(e));
     },
     "is a device"},
    {"a folder", [](auto& e, auto&) { return fs::create_directory(e); }, "is a folder"},
};

}  // namespace

// The store reads none of these shapes (without blocking on a FIFO), starts empty, and its next
// write never goes through the entry to what it leads to.
TEST(DataFolderShapes, TheStoreNeverReadsOrFollowsAnOddEntry) {
    for (auto& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        TempFolder dir, elsewhere;
        const fs::path outside = elsewhere / "theirs.json";
        TempFolder::Write(outside, R"({"NumLevel": 9})");
        const fs::path file = dir / SettingsStore::kFileName;
        if (!shape.make(file, outside)) continue;  // a device node needs the right to make one
        LogCapture log;
        SettingsStore store(file);
        EXPECT_TRUE(store.Values().empty());
        EXPECT_TRUE(log.Contains(shape.reason, LogLevel::Warning));
        store.SetInt("NumLevel", 2);
        EXPECT_EQ(TempFolder::Read(outside), R"({"NumLevel": 9})");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(SettingsStore(file).GetInt("NumLevel"), 2);
        // A folder is the store's own entry gone odd: kept aside with what it holds, like a
        // damaged file, so that every later save works.
        if (std::string(shape.what) == "a folder") {
            EXPECT_FALSE(log.Contains("progress not saved", LogLevel::Error));
            ASSERT_FALSE(store.DamagedBackup().empty());
            EXPECT_TRUE(fs::is_directory(store.DamagedBackup()));
            EXPECT_TRUE(log.Contains("kept aside as " + store.DamagedBackup().string(), LogLevel::Warning));
        }
    }
}

// A store over the size cap is the player's progress grown odd, not a stranger's file: it is kept
// aside like any damaged store, and the next save writes a new one beside it.
TEST(DataFolderShapes, AStoreOverTheCapIsKeptAsideNeverOverwritten) {
    TempFolder dir;
    const fs::path file = dir / SettingsStore::kFileName;
    TempFolder::Write(file, R"({"CoinCount": 900})");
    fs::resize_file(file, SettingsStore::kMaxFileBytes + 1);
    LogCapture log;
    SettingsStore store(file);
    EXPECT_TRUE(store.Values().empty());
    EXPECT_TRUE(log.Contains("more than the", LogLevel::Warning));
    ASSERT_FALSE(store.DamagedBackup().empty());
    EXPECT_TRUE(log.Contains("kept aside as " + store.DamagedBackup().string(), LogLevel::Warning));
    store.SetInt("CoinCount", 5);
    EXPECT_EQ(fs::file_size(store.DamagedBackup()), SettingsStore::kMaxFileBytes + 1);
    EXPECT_TRUE(TempFolder::Read(store.DamagedBackup()).starts_with(R"({"CoinCount": 900})"));
    EXPECT_EQ(SettingsStore(file).GetInt("CoinCount"), 5);
}

TEST(DataFolderShapes, AnalyticsNeverAppendsThroughAnOddEntry) {
    for (auto& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        TempFolder dir, elsewhere;
        const fs::path outside = elsewhere / "theirs.jsonl";
        TempFolder::Write(outside, "theirs\n");
        const fs::path file = dir / Analytics::kFileName;
        if (!shape.make(file, outside)) continue;
        LogCapture log;
        Analytics analytics(file);
        analytics.Initialize();
        analytics.Event("level_start", {{"level", "1"}});
        EXPECT_TRUE(log.Contains("events are only logged", LogLevel::Warning));
        EXPECT_EQ(TempFolder::Read(outside), "theirs\n");
    }
}

// A child with a file size limit gets a short write, as on a full disk: the part line is taken
// back, so the file holds whole lines only.
TEST(DataFolderShapes, AnAppendCutShortLeavesNoHalfLine) {
    QW_SKIP_WITHOUT_FORK();
    TempFolder dir;
    const fs::path file = dir / Analytics::kFileName;
    const std::string before = R"({"event":"earlier"})"
                               "\n";
    TempFolder::Write(file, before);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{static_cast<rlim_t>(before.size() + 40), static_cast<rlim_t>(before.size() + 40)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Log::SetConsole(false);
        Analytics analytics(file);
        analytics.Initialize();
        analytics.Event("level_complete", {{"level", std::string(200, 'x')}});
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(TempFolder::Read(file), before);
}
