/*
 * Drives the social SDK service through a test engine: initialisation that completes on a later
 * frame, shown-or-hidden notices that reach a registered callback, activation events in the
 * analytics file, and a forced failure. Each test gets its own data folder, log capture and engine
 * from the fixture, calls the service, advances frames by hand and then inspects callbacks, log or
 * file. The failure switch is an environment variable shared by the whole process, so the fixture
 * clears it around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/services/analytics.h"
#include "platform/services/social_sdk.h"
#include "support/test_engine.h"
#include "temp_folder.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Testing::TempFolder;

namespace {

// Stands for the boot behaviour: initialises the SDK from inside a frame.
class InitialisesInUpdate : public Behaviour {
public:
    void Update() override {
        // Update runs again on the later frames, where a second initialisation would spoil the
        // once-only check.
        if (called) return;
        called = true;
        Engine::Current().Service<SocialSdk>().Initialize([this] { completedInFrame = Time::FrameCount(); },
                                                          [this](bool shown) { shownCalls.push_back(shown); });
    }
    bool called = false;
    // Stays -1 until the completion callback runs, so "not yet" differs from a real frame number.
    long long completedInFrame = -1;
    std::vector<bool> shownCalls;
};

class SocialSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("QUILLWAY_SOCIAL_FAIL");
        EngineConfig config;
        config.dataDir = dir.path();
        engine = std::make_unique<Testing::TestEngine>(std::filesystem::path{}, config);
    }
    // Runs even when an assertion ends a test early, so the switch cannot leak into the next one.
    void TearDown() override { unsetenv("QUILLWAY_SOCIAL_FAIL"); }
    SocialSdk& sdk() { return engine->engine().Service<SocialSdk>(); }

    // Members are destroyed in reverse order: the engine goes before the folder it keeps its data
    // in.
    TempFolder dir;
    LogCapture log;
    std::unique_ptr<Testing::TestEngine> engine;
};

}  // namespace

TEST_F(SocialSdkTest, InitialisationCompletesOnTheNextFrameNotInsideTheCall) {
    auto& scene = engine->NewScene();
    auto& boot = scene.CreateObject("Boot").AddComponent<InitialisesInUpdate>();
    engine->Frame();
    ASSERT_TRUE(boot.called);
    const long long calledIn = Time::FrameCount();
    EXPECT_EQ(boot.completedInFrame, -1);
    EXPECT_FALSE(sdk().IsInitialized());
    EXPECT_TRUE(sdk().IsInitializing());
    engine->Frame();
    EXPECT_EQ(boot.completedInFrame, calledIn + 1);
    EXPECT_TRUE(sdk().IsInitialized());
    engine->Frames(3);
    EXPECT_EQ(boot.completedInFrame, calledIn + 1);  // once only
}

TEST_F(SocialSdkTest, ShownOrHiddenReachesTheCallbackOnceInitialised) {
    std::vector<bool> shown;
    int completions = 0;
    sdk().Initialize([&] { ++completions; }, [&](bool s) { shown.push_back(s); });
    EXPECT_EQ(completions, 0);
    sdk().NotifyShown(false);  // not initialised yet: ignored
    EXPECT_TRUE(shown.empty());
    engine->Frame();
    EXPECT_EQ(completions, 1);
    sdk().NotifyShown(false);
    sdk().NotifyShown(true);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));

    // A callback may replace itself while called.
    std::vector<bool> replacement;
    // The first notice pushes its own value, false, and swaps in the inner callback, which ignores
    // its argument and pushes true. Two notices of false therefore give {false, true}.
    sdk().Initialize({}, [&](bool s) {
        replacement.push_back(s);
        sdk().Initialize({}, [&](bool) { replacement.push_back(true); });
    });
    sdk().NotifyShown(false);
    sdk().NotifyShown(false);
    EXPECT_EQ(replacement, (std::vector<bool>{false, true}));
    engine->Frame();
}

TEST_F(SocialSdkTest, ActivationIsReportedToAnalyticsOnlyWhenInitialised) {
    engine->engine().Service<Analytics>().Initialize();
    sdk().ActivateApp();
    EXPECT_TRUE(log.Contains("before initialisation", LogLevel::Warning));
    // Activating from inside the completion callback must already count as initialised.
    sdk().Initialize([&] { sdk().ActivateApp(); }, {});
    engine->Frame();
    std::string text = TempFolder::Read(dir / "analytics.jsonl");
    // Parsing the whole file as one JSON value throws if a second event follows, so this also
    // shows that the early ActivateApp wrote nothing.
    auto doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc["event"], "app_activation");
}

TEST_F(SocialSdkTest, FailureSwitchMakesInitialisationFail) {
    setenv("QUILLWAY_SOCIAL_FAIL", "1", 1);
    bool completed = false;
    std::vector<bool> shown;
    sdk().Initialize([&] { completed = true; }, [&](bool s) { shown.push_back(s); });
    engine->Frame();
    // Completion means the attempt has ended, not that it worked; callers must ask IsInitialized.
    EXPECT_TRUE(completed);
    EXPECT_FALSE(sdk().IsInitialized());
    EXPECT_TRUE(log.Contains("Social SDK initialisation failed", LogLevel::Warning));
    sdk().NotifyShown(true);
    EXPECT_TRUE(shown.empty());

    unsetenv("QUILLWAY_SOCIAL_FAIL");
    sdk().Initialize([&] {}, {});
    engine->Frame();
    EXPECT_TRUE(sdk().IsInitialized());
    sdk().NotifyShown(true);  // the earlier shown-or-hidden callback is still registered
    EXPECT_EQ(shown, std::vector<bool>{true});
}
