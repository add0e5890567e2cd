#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <climits>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "platform/core/log.h"
#include "platform/services/app_lifecycle.h"
#include "platform/services/atomic_file.h"
#include "platform/services/settings_store.h"
#include "support/platform_limits.h"
#include "support/test_engine.h"
#include "temp_folder.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Testing::TempFolder;

namespace {

// Sorted because directory iteration has no defined order, and callers compare the whole list.
std::vector<std::string> FolderEntries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(SettingsStore, RoundTripsThroughTheEngineDataFolder) {
    TempFolder dir;
    EngineConfig config;
    // Neither level exists yet, so the engine has to create both before the store can write.
    config.dataDir = dir / "nested/data";
    {
        Testing::TestEngine t({}, config);
        auto& store = t.engine().Service<SettingsStore>();
        EXPECT_EQ(store.File(), config.dataDir / "settings.json");
        EXPECT_EQ(store.GetInt("NumLevel"), 0);
        EXPECT_FALSE(store.HasKey("NumLevel"));
        store.SetInt("NumLevel", 7);
        store.SetInt("NumScene", 12);
        store.SetInt("Money", -30);
        store.SetInt("CoinCount", INT_MAX);
        store.SetInt("_tutor1", INT_MIN);
        // A stored zero and a missing key both read as 0 from GetInt; only HasKey tells them
        // apart, as the checks after reopening show.
        store.SetInt("_tutor2", 0);
    }
    Testing::TestEngine again({}, config);
    auto& store = again.engine().Service<SettingsStore>();
    EXPECT_EQ(store.GetInt("NumLevel"), 7);
    EXPECT_EQ(store.GetInt("NumScene"), 12);
    EXPECT_EQ(store.GetInt("Money"), -30);
    EXPECT_EQ(store.GetInt("CoinCount"), INT_MAX);
    EXPECT_EQ(store.GetInt("_tutor1"), INT_MIN);
    EXPECT_TRUE(store.HasKey("_tutor2"));
    EXPECT_EQ(store.GetInt("_tutor2"), 0);
    EXPECT_FALSE(store.HasKey("numlevel"));
    EXPECT_EQ(store.GetInt("numlevel"), 0);
    EXPECT_EQ(std::filesystem::status(config.dataDir).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST(SettingsStore, WritesThroughWithoutSave) {
    TempFolder dir;
    SettingsStore writer(dir / "settings.json");
    writer.SetInt("NumLevel", 3);
    // Another reader sees the value at once: a crash right after SetInt keeps it.
    EXPECT_EQ(SettingsStore(dir / "settings.json").GetInt("NumLevel"), 3);
    auto doc = nlohmann::json::parse(TempFolder::Read(dir / "settings.json"));
    // Comparing the whole document also proves that no other key was written.
    EXPECT_EQ(doc, nlohmann::json({{"NumLevel", 3}}));
}

TEST(SettingsStore, BatchWritesItsChangesTogetherWhenTheOutermostBatchEnds) {
    TempFolder dir;
    const auto file = dir / "settings.json";
    SettingsStore store(file);
    store.SetInt("Money", 5);
    {
        // The inner batch ends first, yet the file must still hold only Money then. When the outer
        // one ends, the file goes from Money 5 straight to NumLevel 2 and NumScene 2, with no
        // state between them on disk.
        SettingsStore::Batch outer(store);
        store.SetInt("NumLevel", 2);
        {
            SettingsStore::Batch inner(store);
            store.SetInt("NumScene", 2);
            store.DeleteKey("Money");
        }
        EXPECT_EQ(store.GetInt("NumScene"), 2) << "the store itself sees its changes at once";
        EXPECT_EQ(nlohmann::json::parse(TempFolder::Read(file)), nlohmann::json({{"Money", 5}}))
            << "the disk only at the end";
    }
    EXPECT_EQ(nlohmann::json::parse(TempFolder::Read(file)), nlohmann::json({{"NumLevel", 2}, {"NumScene", 2}}));
    store.SetInt("NumLevel", 3);  // written through again once no batch is open
    EXPECT_EQ(SettingsStore(file).GetInt("NumLevel"), 3);
}

TEST(SettingsStore, BatchWithoutAChangeWritesNothing) {
    TempFolder dir;
    const auto file = dir / "settings.json";
    SettingsStore store(file);
    {
        SettingsStore::Batch batch(store);
        // Deleting an absent key is no change, so the file is not even created.
        store.DeleteKey("NumLevel");
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    store.SetInt("NumLevel", 1);
    // A folder where the temporary file should go makes any write fail, and fail loudly.
    std::filesystem::create_directory(AtomicFile::TemporaryFor(file));
    LogCapture log;
    {
        SettingsStore::Batch batch(store);
        // The key already holds 1, so this is no change either. If the batch wrote anyway, the
        // blocked temporary path would make it log the error tested for below.
        store.SetInt("NumLevel", 1);
    }
    EXPECT_FALSE(log.Contains("progress not saved", LogLevel::Error));
    std::filesystem::remove(AtomicFile::TemporaryFor(file));
}

TEST(SettingsStore, DeleteAllWipesMemoryAndDisk) {
    TempFolder dir;
    SettingsStore store(dir / "settings.json");
    store.SetInt("NumLevel", 4);
    store.SetInt("Money", 100);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("NumLevel"));
    EXPECT_EQ(store.GetInt("Money"), 0);
    SettingsStore reopened(dir / "settings.json");
    EXPECT_TRUE(reopened.Values().empty());
    reopened.SetInt("NumLevel", 1);
    // Removing the last key has to reach the disk too, which the fresh store on the next line
    // confirms.
    reopened.DeleteKey("NumLevel");
    EXPECT_FALSE(SettingsStore(dir / "settings.json").HasKey("NumLevel"));
}

TEST(SettingsStore, KeysAreDataNeverPaths) {
    TempFolder dir;
    LogCapture log;
    // These keys look like paths or contain characters that JSON must escape. Their values are 1
    // to 6 by position, so two keys that got mixed up would show.
    const std::vector<std::string> keys = {"../../escape", "/etc/passwd", "a\"b\\c", "line\nbreak", "ключ", "a/b"};
    {
        SettingsStore store(dir / "settings.json");
        for (size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int>(i) + 1);
        // The empty key and the one that is not UTF-8 are refused, each with one log line, hence
        // the count of two.
        store.SetInt("", 5);
        store.SetInt(std::string("\xff\xfe", 2), 6);
        EXPECT_FALSE(store.HasKey(""));
        EXPECT_EQ(log.Count("refused a key"), 2);
    }
    SettingsStore reopened(dir / "settings.json");
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(reopened.GetInt(keys[i]), static_cast<int>(i) + 1) << keys[i];
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"settings.json"});
    // This is where the first key would land if it were joined to the folder: from /a/b/c,
    // "../../escape" leads to /a/escape.
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path().parent_path() / "escape"));
}

TEST(SettingsStore, DamagedFileIsReportedKeptAsideAndTheStoreStartsEmpty) {
    // Each text is paired with the reason expected in the warning. An empty file counts as
    // damaged, strings and fractions are not converted, and the two large numbers lie one step
    // outside the int range: INT_MAX is 2147483647 and INT_MIN is -2147483648.
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"", "not JSON"},
        {"{\"NumLevel\": 3", "not JSON"},
        {"\x01\x02garbage", "not JSON"},
        {"[1, 2, 3]", "not a JSON object"},
        {"42", "not a JSON object"},
        {"{\"NumLevel\": \"3\"}", "\"NumLevel\" is not a 32-bit integer"},
        {"{\"NumLevel\": 1.5}", "\"NumLevel\" is not a 32-bit integer"},
        {"{\"NumLevel\": 2147483648}", "\"NumLevel\" is not a 32-bit integer"},
        {"{\"NumLevel\": -2147483649}", "\"NumLevel\" is not a 32-bit integer"},
        {"{\"NumLevel\": null}", "\"NumLevel\" is not a 32-bit integer"},
        {"{\"NumLevel\": {\"v\": 1}}", "\"NumLevel\" is not a 32-bit integer"},
    };
    for (auto& [text, reason] : damaged) {
        SCOPED_TRACE(text);
        TempFolder dir;
        const auto file = dir / "settings.json";
        TempFolder::Write(file, text);
        LogCapture log;
        SettingsStore store(file);
        EXPECT_TRUE(store.Values().empty());
        EXPECT_TRUE(log.Contains(file.string(), LogLevel::Warning));
        EXPECT_TRUE(log.Contains(reason, LogLevel::Warning));
        // The damaged file is moved, not copied: the backup holds the original text and the old
        // path is free for the next write.
        ASSERT_FALSE(store.DamagedBackup().empty());
        EXPECT_TRUE(store.DamagedBackup().filename().string().starts_with("settings.json.damaged-"));
        EXPECT_TRUE(log.Contains(store.DamagedBackup().string(), LogLevel::Warning));
        EXPECT_EQ(TempFolder::Read(store.DamagedBackup()), text);
        EXPECT_FALSE(std::filesystem::exists(file));
        // The game goes on and its next write makes a sound store again.
        store.SetInt("NumLevel", 1);
        // A fresh capture, so that the warnings from the first opening do not count against the
        // second.
        LogCapture quiet;
        EXPECT_EQ(SettingsStore(file).GetInt("NumLevel"), 1);
        EXPECT_FALSE(quiet.Contains("damaged", LogLevel::Warning));
    }
}

// A bad value costs its own key: the others load, and the file is still kept aside.
TEST(SettingsStore, OneBadValueDropsThatKeyOnly) {
    TempFolder dir;
    const auto file = dir / "settings.json";
    // 2.5 and "x" are rejected while Money and NumScene stay, which gives the 2 in the message.
    // The backup must hold all four entries as they were written.
    const std::string text = R"({"Money": -3, "NumLevel": 2.5, "NumScene": 4, "Hint": "x"})";
    TempFolder::Write(file, text);
    LogCapture log;
    SettingsStore store(file);
    EXPECT_EQ(store.Values(), (std::map<std::string, int>{{"Money", -3}, {"NumScene", 4}}));
    EXPECT_TRUE(log.Contains("keeping its other 2 key(s)", LogLevel::Warning));
    ASSERT_FALSE(store.DamagedBackup().empty());
    EXPECT_EQ(TempFolder::Read(store.DamagedBackup()), text);
}

TEST(SettingsStore, RepeatedDamageKeepsEveryBackup) {
    TempFolder dir;
    const auto file = dir / "settings.json";
    LogCapture log;
    // A set folds equal paths together, so a size of 3 proves that each backup got its own name.
    // The contents then prove that none replaced another.
    std::set<std::filesystem::path> backups;
    for (int i = 0; i < 3; ++i) {
        TempFolder::Write(file, "broken " + std::to_string(i));
        SettingsStore store(file);
        backups.insert(store.DamagedBackup());
    }
    ASSERT_EQ(backups.size(), 3u);
    std::set<std::string> contents;
    for (auto& b : backups) contents.insert(TempFolder::Read(b));
    EXPECT_EQ(contents, (std::set<std::string>{"broken 0", "broken 1", "broken 2"}));
}

TEST(SettingsStore, StaleTemporaryOfADeadWriterIsRemoved) {
    QW_SKIP_WITHOUT_FORK();
    TempFolder dir;
    const auto file = dir / "settings.json";
    pid_t child = fork();
    if (child == 0) _exit(0);
    // Reaping the child is needed before its id counts as dead; until then it remains as a zombie
    // and the id is still in use.
    waitpid(child, nullptr, 0);
    const std::filesystem::path stale = file.string() + ".tmp-" + std::to_string(child);
    TempFolder::Write(stale, "{\"NumLevel\": ");
    // The suffix is not a process id, so the file cannot be tied to a dead writer and must be left
    // alone.
    const std::filesystem::path unrelated = file.string() + ".tmp-notapid";
    TempFolder::Write(unrelated, "x");
    SettingsStore store(file);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(unrelated));
}

TEST(SettingsStore, FailedWriteKeepsValuesInMemoryAndTheOldFile) {
    for (SettingsStore::Writes writes : {SettingsStore::Writes::Through, SettingsStore::Writes::PerMoment}) {
        SCOPED_TRACE(writes == SettingsStore::Writes::Through ? "writing through" : "one write per moment");
        TempFolder dir;
        const auto file = dir / "settings.json";
        SettingsStore store(file, writes);
        store.SetInt("NumLevel", 2);
        EXPECT_TRUE(store.Flush());
        // A folder where the temporary file should go makes every write fail, even for the superuser.
        std::filesystem::create_directory(AtomicFile::TemporaryFor(file));
        LogCapture log;
        store.SetInt("NumLevel", 3);
        store.EndMoment();
        store.Flush();  // per moment the failure is reported once the writer has met it
        EXPECT_EQ(store.GetInt("NumLevel"), 3);
        EXPECT_EQ(log.Count("progress not saved"), 1) << "one error per failed write";
        EXPECT_FALSE(store.Save());
        // The player is told on the menu, until a write works again.
        EXPECT_EQ(store.Trouble(), "Progress was not saved: storage failed");
        std::filesystem::remove(AtomicFile::TemporaryFor(file));
        EXPECT_EQ(SettingsStore(file).GetInt("NumLevel"), 2);
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(store.Trouble(), "");
        EXPECT_EQ(SettingsStore(file).GetInt("NumLevel"), 3);
        // Trouble reported from outside (the page's storage) stands until it is cleared there.
        store.ReportTrouble("Progress will not be kept in this browser");
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(store.Trouble(), "Progress will not be kept in this browser");
        store.ReportTrouble("");
        EXPECT_EQ(store.Trouble(), "");
    }
}

// The engine's store: the changes of a frame reach the disk together once the frame ends, and
// everything changed is on disk when the window is hidden and when the store ends.
TEST(SettingsStore, TheEnginesStoreWritesAtTheFrameEndWhenHiddenAndAtExit) {
    TempFolder dir;
    EngineConfig config;
    config.dataDir = dir.path();
    const auto file = dir / "settings.json";
    auto onDisk = [&] { return nlohmann::json::parse(TempFolder::Read(file)); };
    {
        Testing::TestEngine t({}, config);
        auto& store = t.engine().Service<SettingsStore>();
        store.SetInt("CoinCount", 40);
        store.SetInt("_tutor1", 1);
        EXPECT_FALSE(std::filesystem::exists(file)) << "nothing written before the moment ends";
        t.Frame();
        store.Flush();
        EXPECT_EQ(onDisk(), nlohmann::json({{"CoinCount", 40}, {"_tutor1", 1}}));

        store.SetInt("CoinCount", 45);
        t.engine().Service<AppLifecycle>().NotifyShown(false);
        EXPECT_EQ(onDisk()["CoinCount"], 45);

        store.SetInt("CoinCount", 50);
    }
    EXPECT_EQ(onDisk()["CoinCount"], 50);
}

// Moments handed over faster than the disk takes them: the file only ever moves forward, and the
// last moment is the one that stays.
TEST(SettingsStore, ANewerMomentIsNeverLostToAnOlderOne) {
    TempFolder dir;
    const auto file = dir / "settings.json";
    LogCapture log;
    SettingsStore store(file, SettingsStore::Writes::PerMoment);
    int seen = 0;
    for (int n = 1; n <= 300; ++n) {
        store.SetInt("Counter", n);
        store.EndMoment();
        if (!std::filesystem::exists(file)) continue;
        const int value = nlohmann::json::parse(TempFolder::Read(file))["Counter"].get<int>();
        ASSERT_GE(value, seen) << "moment " << n;
        ASSERT_LE(value, n);
        seen = value;
    }
    store.SetInt("Counter", 301);
    EXPECT_TRUE(store.Save());
    store.SetInt("Counter", 302);
    store.EndMoment();
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(SettingsStore(file).GetInt("Counter"), 302);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(SettingsStore, DataFolderThatCannotBeMadeIsReported) {
    TempFolder dir;
    TempFolder::Write(dir / "blocker", "a file, not a folder");
    LogCapture log;
    // A plain file stands where a parent folder is needed. The constructor only reports it, and
    // the store goes on in memory.
    SettingsStore store(dir / "blocker/data/settings.json");
    EXPECT_TRUE(log.Contains("is not a folder", LogLevel::Error));
    store.SetInt("NumLevel", 5);
    EXPECT_EQ(store.GetInt("NumLevel"), 5);
}

// A writer killed at random moments, again and again: after every kill the store on disk must
// parse and hold, for the key being advanced, a value from the last one the writer made durable to
// the one it had started, never less than the disk held before; every other key must be intact.
// Writing through, a value is durable once SetInt returns; per moment, once Flush returns (every
// eighth moment here; the others are handed to the writer thread and may be lost, never mixed).
TEST(SettingsStore, WriterKilledMidWriteLeavesOldOrNewStore) {
    QW_SKIP_WITHOUT_FORK();
    for (SettingsStore::Writes writes : {SettingsStore::Writes::Through, SettingsStore::Writes::PerMoment}) {
        SCOPED_TRACE(writes == SettingsStore::Writes::Through ? "writing through" : "one write per moment");
        TempFolder dir;
        const auto file = dir / "settings.json";
        constexpr int kFillers = 40;
        // QW_SETTINGS_KILLS raises the count for a long run (1,000 in docs/reliability.md).
        const char* killsEnv = std::getenv("QW_SETTINGS_KILLS");
        const int kKills = killsEnv && std::atoi(killsEnv) > 0 ? std::atoi(killsEnv) : 250;
        {
            SettingsStore seed(file);
            for (int i = 0; i < kFillers; ++i) seed.SetInt("Filler" + std::to_string(i), i * 7919);
        }
        // Kill delays scale with this machine's cost of one write, so kills land inside writes.
        auto t0 = std::chrono::steady_clock::now();
        {
            SettingsStore probe(file);
            for (int i = 0; i < 20; ++i) probe.SetInt("Probe", i + 1);
            probe.DeleteKey("Probe");
        }
        auto perWrite =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0) / 21;
        const int maxDelayUs = static_cast<int>(std::max<long long>(200, perWrite.count() * 6));

        struct Record {
            char phase;  // 'B' before SetInt, 'D' once the value is durable
            int value;
        };
        std::mt19937 rng(20240601);
        std::uniform_int_distribution<int> delay(0, maxDelayUs);
        int lastDone = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(fds[0]);
                Log::SetConsole(false);
                SettingsStore store(file, writes);
                for (int n = store.GetInt("Counter") + 1; n < INT_MAX; ++n) {
                    Record begin{'B', n};
                    if (write(fds[1], &begin, sizeof begin) != sizeof begin) _exit(2);
                    store.SetInt("Counter", n);
                    store.EndMoment();
                    if (writes == SettingsStore::Writes::PerMoment && n % 8 != 0) continue;
                    if (!store.Flush()) _exit(3);
                    Record done{'D', n};
                    if (write(fds[1], &done, sizeof done) != sizeof done) _exit(2);
                }
                _exit(0);
            }
            close(fds[1]);
            if (int us = delay(rng); us > 0) usleep(static_cast<useconds_t>(us));
            ::kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself";

            int begun = lastDone;
            Record r{};
            while (read(fds[0], &r, sizeof r) == sizeof r) {
                if (r.phase == 'B') begun = r.value;
                if (r.phase == 'D') lastDone = r.value;
            }
            close(fds[0]);

            LogCapture log;
            SettingsStore reader(file);
            ASSERT_TRUE(reader.DamagedBackup().empty())
                << "kill " << kill << ": " << TempFolder::Read(reader.DamagedBackup());
            const int value = reader.GetInt("Counter");
            ASSERT_TRUE(value >= lastDone && value <= begun)
                << "kill " << kill << ": read " << value << ", durable " << lastDone << ", started " << begun;
            lastDone = value;
            for (int i = 0; i < kFillers; ++i) ASSERT_EQ(reader.GetInt("Filler" + std::to_string(i)), i * 7919);
            ASSERT_EQ(reader.Values().size(), static_cast<size_t>(kFillers + (value > 0 ? 1 : 0)));
        }
        // The writers did advance the store between kills (the kills did not all land before any write).
        EXPECT_GT(lastDone, kKills / 10);
        // Temporaries of the killed writers do not pile up.
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_FALSE(e.path().filename().string().starts_with("settings.json.tmp-")) << e.path();
    }
}
