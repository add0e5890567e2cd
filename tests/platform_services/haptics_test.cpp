#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/services/haptics.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

TEST(Haptics, PatternsAreLoggedWithoutADeviceAndPlayedWithOne) {
    Testing::TestEngine t;
    auto& haptics = t.engine().Service<Haptics>();
    LogCapture log;
    haptics.Success();
    haptics.Failure();
    EXPECT_TRUE(log.Contains("Haptic feedback: success", LogLevel::Info));
    EXPECT_TRUE(log.Contains("Haptic feedback: failure", LogLevel::Info));

    std::vector<HapticPattern> played;
    bool deviceWorks = true;
    haptics.SetDevice([&](HapticPattern p, const HapticPulse& pulse) {
        EXPECT_GT(pulse.milliseconds, 0);
        played.push_back(p);
        return deviceWorks;
    });
    log.Clear();
    haptics.Success();
    haptics.Failure();
    EXPECT_EQ(played, (std::vector<HapticPattern>{HapticPattern::Success, HapticPattern::Failure}));
    EXPECT_EQ(log.Count("Haptic feedback"), 0);
    // A device that cannot play (no controller plugged in) falls back to the log line.
    deviceWorks = false;
    haptics.Failure();
    EXPECT_TRUE(log.Contains("Haptic feedback: failure", LogLevel::Info));
    // The two patterns can be told apart on a controller.
    EXPECT_NE(Haptics::PulseOf(HapticPattern::Success).milliseconds,
              Haptics::PulseOf(HapticPattern::Failure).milliseconds);
}
