/*
 * Checks two kinds of timed pop-up, the numbered tutorial hints and the praise messages, and the
 * refresh timer of the leader board. The fixtures build small scenes in code and step them in
 * frames of a tenth of a second, and their Shown helpers turn the active objects into a string to
 * compare. Hints are remembered in the settings store and their timers overlap, whereas a new
 * praise message cancels the timer of the one before it.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/services/settings_store.h"
#include "support/test_engine.h"
#include "ui/leader_board.h"
#include "ui/tutorial.h"
#include "ui/wow.h"

using namespace Quillway::Platform;

namespace {

constexpr float kStep = 0.1f;  // frames of a tenth of a second keep the waits short to step through

// Member order matters: the scene and the store are references obtained from t, so t must be
// constructed first.
struct Hints : ::testing::Test {
    Quillway::Testing::TestEngine t;
    Scene& scene = t.NewScene("Hints");
    SettingsStore& store = t.engine().Service<SettingsStore>();

    // Adding a half rounds to the nearest frame, so a quotient just under 48 for 4.8 s still gives
    // 48 frames and not 47.
    void Seconds(float s) { t.Frames(static_cast<int>(s / kStep + 0.5f), kStep); }
};

struct Hint : Hints {
    ::Tutorial* tutorial = nullptr;
    void SetUp() override {
        SceneObject& root = scene.CreateObject("Tutorial");
        tutorial = &root.AddComponent<::Tutorial>();
        tutorial->_tutor1 = &scene.CreateObject("Tutor1", &root.GetTransform());
        tutorial->_tutor2 = &scene.CreateObject("Tutor2", &root.GetTransform());
        // The two hint objects are created active; this frame gives the component the chance to
        // hide them before a test body runs.
        t.Frame(kStep);
    }
    std::string Shown() const {
        // Both hints active would read "12", so comparing with "1" or "2" also proves that the
        // other one is hidden.
        return std::string(tutorial->_tutor1->ActiveSelf() ? "1" : "") + (tutorial->_tutor2->ActiveSelf() ? "2" : "");
    }
};

}  // namespace

TEST_F(Hint, BothHintsAreHiddenAtStart) { EXPECT_EQ(Shown(), ""); }

TEST_F(Hint, EachHintShowsOnceForFiveSecondsAndIsRemembered) {
    tutorial->ShowTutor(1);
    EXPECT_EQ(Shown(), "1");
    EXPECT_EQ(store.GetInt("_tutor1"), 1);
    EXPECT_EQ(store.GetInt("_tutor2"), 0);
    // The two waits bracket the five seconds: still shown at 4.8 s, gone at 5.2 s.
    Seconds(4.8f);
    EXPECT_EQ(Shown(), "1");
    Seconds(0.4f);
    EXPECT_EQ(Shown(), "");

    tutorial->ShowTutor(1);  // already seen: nothing shows
    EXPECT_EQ(Shown(), "");
    tutorial->ShowTutor(2);
    EXPECT_EQ(Shown(), "2");
    EXPECT_EQ(store.GetInt("_tutor2"), 1);
    Seconds(5.2f);
    EXPECT_EQ(Shown(), "");

    // Numbers without a hint must show nothing and, as the size check below confirms, leave no
    // flag in the store.
    for (int x : {0, 3, -1}) {
        tutorial->ShowTutor(x);
        EXPECT_EQ(Shown(), "") << x;
    }
    EXPECT_EQ(store.Values().size(), 2u);  // only the two flags were written
}

TEST_F(Hint, AnEarlierTimerHidesALaterHintEarly) {
    store.SetInt("_tutor1", 1);
    tutorial->ShowTutor(1);  // shows nothing, but its five seconds run
    Seconds(3);
    tutorial->ShowTutor(2);
    EXPECT_EQ(Shown(), "2");
    // 3 + 2.2 = 5.2 s since the first call, but just 2.2 s since the second hint appeared: the
    // running timer hides whichever hint is up.
    Seconds(2.2f);  // the first call's timer ends
    EXPECT_EQ(Shown(), "");
}

TEST_F(Hint, TimersStandStillWhileTheGameIsFrozen) {
    tutorial->ShowTutor(2);
    Time::SetTimeScale(0);
    Seconds(10);
    EXPECT_EQ(Shown(), "2");
    // Besides letting the timer go on, this restores the static time scale for later tests.
    Time::SetTimeScale(1);
    // The ten frozen seconds counted for nothing, so the hint still needs its whole five.
    Seconds(5.2f);
    EXPECT_EQ(Shown(), "");
}

TEST_F(Hint, AWipedStoreShowsTheHintsAgain) {
    tutorial->ShowTutor(1);
    Seconds(5.2f);
    store.DeleteAll();
    tutorial->ShowTutor(1);
    EXPECT_EQ(Shown(), "1");
}

namespace {

struct Praise : Hints {
    ::Wow* wow = nullptr;
    void SetUp() override {
        SceneObject& root = scene.CreateObject("Wow");
        wow = &root.AddComponent<::Wow>();
        // One second per pop-up; the waits in the tests below are chosen around this value.
        wow->TimeWaitWow = 1;
        auto popup = [&](const char* name) {
            SceneObject& o = scene.CreateObject(name, &root.GetTransform());
            o.SetActive(false);
            return &o;
        };
        wow->ListSmallWow = {popup("Small1"), popup("Small2")};
        wow->ListBigWow = {popup("Big1"), popup("Big2"), popup("Big3")};
        wow->ObjWow = popup("Obj");
        t.Frame(kStep);
    }
    std::string Shown() const {
        std::string s;
        // Names are joined in child order, so two pop-ups left up together would give "Small1,Obj"
        // and fail a comparison with one name.
        for (Transform* c : wow->GetTransform().Children())
            if (c->Owner().ActiveSelf()) s += (s.empty() ? "" : ",") + c->Owner().Name();
        return s;
    }
};

}  // namespace

TEST_F(Praise, ANewPopUpReplacesTheShownOneAtOnce) {
    wow->ShoveWow("small");
    std::string small = Shown();
    // The choice within the list is random, so either name is accepted.
    EXPECT_TRUE(small == "Small1" || small == "Small2") << small;
    Seconds(0.5f);
    wow->ShoveWow("obj");
    EXPECT_EQ(Shown(), "Obj");
    // 0.5 + 0.8 = 1.3 s after the small one appeared, past its second, but 0.8 s into the new one.
    // The next 0.4 s brings that to 1.2 s and ends it.
    Seconds(0.8f);  // the small one's timer was stopped with it: the new one keeps its full time
    EXPECT_EQ(Shown(), "Obj");
    Seconds(0.4f);
    EXPECT_EQ(Shown(), "");
}

TEST_F(Praise, AnUnknownTypeShowsTheCurrentPopUpAgainForAFreshTime) {
    wow->ShoveWow("obj");
    Seconds(0.7f);
    wow->ShoveWow("huge");
    EXPECT_EQ(Shown(), "Obj");
    // 1.5 s after the first call: still being shown proves that the unknown type restarted the
    // time.
    Seconds(0.8f);
    EXPECT_EQ(Shown(), "Obj");
    Seconds(0.4f);
    EXPECT_EQ(Shown(), "");
    // The current pop-up is remembered after it has been hidden, and an empty type counts as
    // unknown too.
    wow->ShoveWow("");
    EXPECT_EQ(Shown(), "Obj");
}

TEST_F(Praise, BigPopUpsAreDrawnFromTheWholeList) {
    // A fixed seed makes the 60 draws the same on each run, so the check that all three names turn
    // up cannot fail by chance.
    Random::Seed(7);
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        wow->ShoveWow("big");
        std::string s = Shown();
        ASSERT_TRUE(s == "Big1" || s == "Big2" || s == "Big3") << s;
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Praise, WithNothingCurrentAnUnknownTypeShowsNothing) {
    wow->ShoveWow("other");
    Seconds(0.2f);
    EXPECT_EQ(Shown(), "");
}

TEST_F(Praise, AnEmptyListKeepsTheCurrentPopUp) {
    LogCapture log;
    wow->ListBigWow.clear();
    // Gives the component a current pop-up first, so there is something for the empty list to fall
    // back on.
    wow->ShoveWow("obj");
    wow->ShoveWow("big");
    EXPECT_EQ(Shown(), "Obj");
    EXPECT_TRUE(log.Contains("ListBigWow is empty", LogLevel::Warning));
}

TEST_F(Hints, LeaderBoardTimerStartsAgainOnceItReachesItsPeriod) {
    auto& board = scene.CreateObject("Board").AddComponent<LeaderBoard>();
    board._timeUpdate = 0.35f;
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        t.Frame(kStep);
        seen.push_back(board._timerUpdate);
    }
    EXPECT_NEAR(seen[0], 0.1f, 1e-5f);
    EXPECT_NEAR(seen[2], 0.3f, 1e-5f);
    // The timer is set to zero rather than keeping the 0.05 s left over, so the next frame reads
    // 0.1 and not 0.15.
    EXPECT_EQ(seen[3], 0.0f);  // 0.4 is not below 0.35
    EXPECT_NEAR(seen[4], 0.1f, 1e-5f);
    board.UpdateLeaderBoard();
}
