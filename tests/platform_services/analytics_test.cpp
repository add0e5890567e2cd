/*
 * Sends analytics events through a test engine's service or a writer opened directly on a file,
 * then reads the file back and compares it event by event. Events raised before Initialize wait in
 * memory, and Initialize is the call that writes them out, so the order of those two steps is what
 * several tests turn on. ReadLines gives the tests parsed JSON, one document for a line of the
 * file. Where log messages matter, a LogCapture is opened before the calls that produce them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "platform/core/log.h"
#include "platform/services/analytics.h"
#include "support/test_engine.h"
#include "temp_folder.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Testing::TempFolder;

namespace {

// Parsing runs with exceptions off, so a broken line yields a discarded value, fails the
// expectation with its text shown, and still takes its place in the result. The line count
// therefore stays true to the file.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::istringstream in(TempFolder::Read(file));
    std::string line;
    while (std::getline(in, line)) {
        auto doc = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(doc.is_discarded()) << line;
        out.push_back(doc);
    }
    return out;
}

}  // namespace

TEST(Analytics, ProgressionEventsAreJsonLinesWithUtcTimestamps) {
    TempFolder dir;
    EngineConfig config;
    config.dataDir = dir.path();
    Testing::TestEngine t({}, config);
    LogCapture log;
    auto& analytics = t.engine().Service<Analytics>();
    analytics.Initialize();
    analytics.ProgressionStart("1");
    analytics.ProgressionComplete("1");
    analytics.ProgressionFail("12");
    // The forged keys collide with fields the writer fills in itself, and the checks below want
    // the writer's values to win. The raw newline must be escaped on output, or this event would
    // spread over two lines and the count of four would fail.
    analytics.Event("custom", {{"why", "a \"quoted\"\nline"}, {"time", "forged"}, {"event", "forged"}});

    auto lines = ReadLines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"progression_start", "1"}, {"progression_complete", "1"}, {"progression_fail", "12"}};
    const std::regex iso(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(lines[i]["time"].is_string());
        EXPECT_TRUE(std::regex_match(lines[i]["time"].get<std::string>(), iso)) << lines[i];
        // Only the first three lines are progression events with exactly event, level and time;
        // the custom one at index 3 is checked after the loop.
        if (i < expected.size()) {
            EXPECT_EQ(lines[i]["event"], expected[i].first);
            EXPECT_EQ(lines[i]["level"], expected[i].second);
            EXPECT_EQ(lines[i].size(), 3u);
        }
    }
    EXPECT_EQ(lines[3]["event"], "custom");
    EXPECT_EQ(lines[3]["why"], "a \"quoted\"\nline");
    EXPECT_NE(lines[3]["time"], "forged");
    EXPECT_TRUE(log.Contains("Analytics: progression_start level 1", LogLevel::Info));
    EXPECT_TRUE(log.Contains("Analytics: progression_fail level 12", LogLevel::Info));
}

TEST(Analytics, EventsBeforeInitializeAreWrittenInOrderAfterIt) {
    TempFolder dir;
    const auto file = dir / "analytics.jsonl";
    {
        // This writer is destroyed at the end of the block, before the second session opens the
        // same file.
        Analytics analytics(file);
        analytics.ProgressionStart("3");
        analytics.ProgressionFail("3");
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(analytics.PendingCount(), 2u);
        analytics.Initialize();
        analytics.ProgressionStart("4");
    }
    // A later session appends; earlier lines stay.
    {
        Analytics analytics(file);
        analytics.Initialize();
        analytics.ProgressionComplete("4");
    }
    auto lines = ReadLines(file);
    std::vector<std::string> seen;
    for (auto& l : lines) seen.push_back(l["event"].get<std::string>() + " " + l["level"].get<std::string>());
    EXPECT_EQ(seen, (std::vector<std::string>{"progression_start 3", "progression_fail 3", "progression_start 4",
                                              "progression_complete 4"}));
}

TEST(Analytics, PendingEventsAreBounded) {
    TempFolder dir;
    Analytics analytics(dir / "analytics.jsonl");
    LogCapture quiet;
    // Levels count up from 0 and run five past the limit, so dropping 0 to 4 leaves exactly
    // kMaxPending lines, beginning with level 5.
    for (size_t i = 0; i < Analytics::kMaxPending + 5; ++i) analytics.ProgressionStart(std::to_string(i));
    analytics.Initialize();
    auto lines = ReadLines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), Analytics::kMaxPending);
    EXPECT_EQ(lines.front()["level"], "5");  // the oldest were dropped
}

TEST(Analytics, TextThatIsNotUtf8AndAnUnopenableFileDoNotStopTheGame) {
    TempFolder dir;
    {
        Analytics analytics(dir / "analytics.jsonl");
        analytics.Initialize();
        // The byte 0xff cannot occur in UTF-8, which the JSON library refuses to write by default.
        // The event must still give one line that parses, and it is read while the writer is open.
        analytics.ProgressionStart(std::string("\xff\x01", 2));
        auto lines = ReadLines(dir / "analytics.jsonl");
        ASSERT_EQ(lines.size(), 1u);
    }
    TempFolder::Write(dir / "blocker", "x");
    LogCapture log;
    // The parent of this path is a plain file, so opening fails whatever rights the user has. The
    // event must still reach the log.
    Analytics analytics(dir / "blocker/analytics.jsonl");
    analytics.Initialize();
    analytics.ProgressionStart("2");
    EXPECT_TRUE(log.Contains("cannot open", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("Analytics: progression_start level 2", LogLevel::Info));
}
