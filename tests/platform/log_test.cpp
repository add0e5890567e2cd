/*
 * Writes one line per combination of verbosity and level while both standard streams are captured,
 * then compares each stream and an attached sink with the expected result.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"
#include "support/platform_limits.h"

using namespace Quillway::Platform;

// The console shows warnings and errors always and information lines only when asked; sinks get
// every line either way.
TEST(Log, ConsoleShowsInformationOnlyWhenVerboseAndSinksGetEverything) {
    QW_SKIP_WITHOUT_STREAM_CAPTURE();
    // Verbosity is global to the process, so the old value is put back at the end for the tests
    // that follow.
    const bool wasVerbose = Log::Verbose();
    struct Case {
        bool verbose;
        LogLevel level;
        const char* out;
        const char* err;
    } cases[] = {
        {false, LogLevel::Info, "", ""},
        {false, LogLevel::Warning, "", "[warning] m\n"},
        {false, LogLevel::Error, "", "[error] m\n"},
        {true, LogLevel::Info, "[info] m\n", ""},
        {true, LogLevel::Warning, "", "[warning] m\n"},
    };
    for (const Case& c : cases) {
        Log::SetVerbose(c.verbose);
        LogCapture sink(false);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Log::Write(c.level, "m");
        // Both captures end before the checks, so a failure message is printed normally and not
        // swallowed.
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, c.out) << c.verbose << " " << Log::LevelName(c.level);
        EXPECT_EQ(err, c.err) << c.verbose << " " << Log::LevelName(c.level);
        EXPECT_TRUE(sink.Contains("m", c.level)) << c.verbose << " " << Log::LevelName(c.level);
    }
    Log::SetVerbose(wasVerbose);
}
