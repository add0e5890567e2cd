#include "support/display.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

namespace Quillway::Testing {

bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

void RunSuiteUnderXvfb(const std::string& suite) {
    if (HasDisplay()) GTEST_SKIP() << "a display is present: the " << suite << " tests run directly";
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no display and no xvfb-run (apt package xvfb): the " << suite << " tests are skipped";
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    const std::string log = "/tmp/qw-" + suite + "-" + std::to_string(::getpid()) + ".log";
    // xvfb-run -a takes the first free display from its start; suites started together from the
    // same start can take the same one, and one of them then has no X server. Each starts from
    // its own number.
    // Two runs on one machine (two checkouts' tests at once) may still race for a number; a
    // suite whose X server was taken from under it runs once more from another.
    int rc = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string start = std::to_string(100 + (::getpid() + attempt * 7919) % 20000);
        const std::string cmd = "xvfb-run -a -n " + start + " -s '-screen 0 1280x1024x24' '" + self +
                                "' --gtest_filter='" + suite + ".*' --gtest_brief=1 > " + log + " 2>&1";
        rc = std::system(cmd.c_str());
        if (rc == 0 || std::system(("grep -q 'x11 not available' " + log).c_str()) != 0) break;
    }
    EXPECT_EQ(rc, 0) << "the " << suite << " tests under Xvfb failed; see " << log;
    if (rc == 0) std::filesystem::remove(log);
}

}  // namespace Quillway::Testing
