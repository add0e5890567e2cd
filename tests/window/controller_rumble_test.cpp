/*
 * Checks where a haptic pattern goes: to a connected controller as a rumble, or to the log as a
 * line of text when there is none. The first test attaches a virtual pad and then detaches it, the
 * second lets the rumble service die before the haptics.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/core/log.h"
#include "platform/services/haptics.h"
#include "platform/window/controller_rumble.h"
#include "support/test_engine.h"
#include "virtual_controller.h"

using namespace Quillway::Platform;
using WindowTest::VirtualController;

TEST(ControllerRumble, HapticPatternsRumbleAConnectedControllerAndFallBackToTheLogWithout) {
    VirtualController pad;
    if (!pad.Attached()) GTEST_SKIP() << "SDL cannot attach a virtual game controller here: " << pad.Error();
    Quillway::Testing::TestEngine t;
    LogCapture log;
    ControllerRumble& rumble = t.engine().Service<ControllerRumble>();
    ASSERT_TRUE(rumble.Available());
    ASSERT_EQ(rumble.OpenControllers(), 1);

    Haptics& haptics = t.engine().Service<Haptics>();
    haptics.Success();
    HapticPulse success = Haptics::PulseOf(HapticPattern::Success);
    ASSERT_EQ(pad.Rumbles().size(), 1u);
    // The pulse strengths are fractions, so 0.5 would become about 32767 of SDL's 16-bit range;
    // the tolerance of 1 allows for rounding.
    EXPECT_NEAR(pad.Rumbles()[0].first, success.lowFrequency * 65535, 1);
    EXPECT_NEAR(pad.Rumbles()[0].second, success.highFrequency * 65535, 1);
    EXPECT_FALSE(log.Contains("Haptic feedback", LogLevel::Info));

    pad.Detach();
    // Makes the service notice the detached pad before the next pattern plays.
    rumble.Refresh();
    EXPECT_EQ(rumble.OpenControllers(), 0);
    haptics.Failure();
    EXPECT_TRUE(log.Contains("Haptic feedback: failure", LogLevel::Info));
}

TEST(ControllerRumble, HapticsOutliveTheRumbleService) {
    Quillway::Testing::TestEngine t;
    Haptics& haptics = t.engine().Service<Haptics>();
    {
        ControllerRumble rumble(t.engine());  // plugs itself in, then goes
    }
    LogCapture log;
    // The rumble object is gone here, so haptics must not call into it.
    haptics.Success();
    EXPECT_TRUE(log.Contains("Haptic feedback: success", LogLevel::Info));
}
