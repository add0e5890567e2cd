#include <gtest/gtest.h>

#include <cmath>

#include "hud_fixture.h"
#include "platform/core/time.h"
#include "platform/services/settings_store.h"

using namespace Quillway::Platform;
using HudTest::Hud;
using Quillway::Color4;

namespace {

// One digit per tick in stage order: "110" means the first two are shown.
std::string Ticks(const InGameUI& ui) {
    std::string s;
    for (auto* tick : {&ui._stageComplete1, &ui._stageComplete2, &ui._stageComplete3})
        s += (*tick)->ActiveSelf() ? '1' : '0';
    return s;
}

}  // namespace

TEST(InGameUI, StageBarShowsTheTicksOfTheStagesReached) {
    // A stage that is done shows as many ticks as its number, one in progress shows one fewer:
    // stage 3 gives "111" or "110". Numbers outside 1 to 3 show none, even when marked done.
    struct Case {
        int stage;
        bool isDone;
        const char* ticks;
    } cases[] = {
        {3, false, "110"}, {3, true, "111"}, {2, false, "100"}, {2, true, "110"},   {1, false, "000"},
        {1, true, "100"},  {0, true, "000"}, {4, true, "000"},  {-1, false, "000"},
    };
    Hud h;
    h.ui->SetStageBar(3, true);  // every case starts from all ticks shown
    for (const Case& c : cases) {
        // Starting from "111" means that a tick the method forgot to switch off would show up in
        // the result.
        h.ui->SetStageBar(3, true);
        h.ui->SetStageBar(c.stage, c.isDone);
        EXPECT_TRUE(h.ui->_regionStageBar->ActiveSelf());
        EXPECT_EQ(Ticks(*h.ui), c.ticks) << "stage " << c.stage << " done " << c.isDone;
    }
}

TEST(InGameUI, SimpleBarTurnsHappyOnlyAboveNinetyNinePercent) {
    // The limit itself does not count: 99 of 100 stays default and 99.5 turns happy. 12 of 10 is
    // happy as well, and a maximum of 0 is treated as not done.
    struct Case {
        float all, cur;
        const char* face;
        bool done;
    } cases[] = {
        {100, 0, "default", false},   {100, 50, "default", false}, {100, 99, "default", false},
        {1, 0.99f, "default", false}, {100, 99.5f, "happy", true}, {100, 100, "happy", true},
        {10, 12, "happy", true},      {0, 5, "default", false},
    };
    for (const Case& c : cases) {
        Hud h;
        h.ui->SetRadialBarSimple(c.all, c.cur);
        EXPECT_EQ(h.SimpleFace(), c.face) << c.cur << " of " << c.all;
        EXPECT_EQ(h.ui->_fillBarSimple->color, c.done ? h.ui->_colorSimpleDone : h.ui->_colorSimpleStart)
            << c.cur << " of " << c.all;
        // Guards the row with a maximum of 0, where a plain division would give infinity.
        EXPECT_TRUE(std::isfinite(h.ui->_fillBarSimple->FillAmount()));
    }
    Hud h;
    h.ui->SetRadialBarSimple(100, 100);
    h.ui->SetRadialBarSimple(100, 40);  // back below: the default face and colour again
    EXPECT_EQ(h.SimpleFace(), "default");
    EXPECT_EQ(h.ui->_fillBarSimple->color, h.ui->_colorSimpleStart);
    EXPECT_FLOAT_EQ(h.ui->_fillBarSimple->FillAmount(), 0.4f);
}

TEST(InGameUI, LosingBarFaceAndColourFollowTheHighestThresholdPassed) {
    // Face and colour do not change together: "bead" keeps the lost colour, and "good" and "happy"
    // share the done colour. A fill of 0 or less is "losing", and "happy" is reached at 1.
    struct Case {
        float fill;
        const char* face;
        const char* colour;
    } cases[] = {
        {-0.5f, "losing", "lost"}, {0, "losing", "lost"},    {0.1f, "bead", "lost"}, {0.2f, "bead", "lost"},
        {0.5f, "start", "start"},  {0.8f, "start", "start"}, {0.9f, "good", "done"}, {1.0f, "happy", "done"},
    };
    for (const Case& c : cases) {
        Hud h;
        h.ui->SetRadialBarLosing(c.fill);
        EXPECT_TRUE(h.ui->_regionRadialBarLosing->ActiveSelf());
        // No frame has run since the call, so the face and colour must follow the target value at
        // once and not the animated fill.
        EXPECT_EQ(h.LosingFace(), c.face) << c.fill;
        Color4 got = h.ui->_fillBarLosing->color;
        // Turns the colour back into a name so that a failure prints a word; "?" stands for a
        // colour that is none of the three.
        const char* colour = got == h.ui->_colorLosingLost    ? "lost"
                             : got == h.ui->_colorLosingStart ? "start"
                             : got == h.ui->_colorLosingDone  ? "done"
                                                              : "?";
        EXPECT_STREQ(colour, c.colour) << c.fill;
    }
}

TEST(InGameUI, LosingBarAnimatesFromItsPreviousValueWithParticlesByDirection) {
    Hud h;
    Image& bar = *h.ui->_fillBarLosing;
    h.ui->SetRadialBarLosing(0.5f);
    EXPECT_TRUE(h.ui->_particleGood->IsPlaying());
    EXPECT_FALSE(h.ui->_particleBead->IsPlaying());
    EXPECT_FLOAT_EQ(bar.FillAmount(), 0);  // the first of eleven steps is the start value
    h.t.Frame();
    // Ten steps lead from 0 to 0.5, so each adds 0.05.
    EXPECT_NEAR(bar.FillAmount(), 0.05f, 1e-5f);
    // Nine frames in all, which puts the fill at about 0.45.
    h.t.Frames(8);
    EXPECT_LT(bar.FillAmount(), 0.5f);
    h.t.Frame();  // the eleventh step, one frame per step after the first
    // Compared exactly: the last step has to land on the target, not merely near it. The frames
    // after it check that the fill then stays put.
    EXPECT_EQ(bar.FillAmount(), 0.5f);
    h.t.Frames(3);
    EXPECT_EQ(bar.FillAmount(), 0.5f);

    // Stopped by hand, because it could still be playing from the rise and would spoil the check
    // after the fall.
    h.ui->_particleGood->Stop();
    h.ui->SetRadialBarLosing(0.2f);
    EXPECT_TRUE(h.ui->_particleBead->IsPlaying());
    EXPECT_FALSE(h.ui->_particleGood->IsPlaying());
    h.t.Frames(5);
    // The fall from 0.5 to 0.2 takes steps of 0.03, so five frames give 0.5 - 0.15 = 0.35.
    EXPECT_NEAR(bar.FillAmount(), 0.35f, 1e-5f);

    // Frozen game time holds the animation where it is.
    Time::SetTimeScale(0);
    h.t.Frames(20);
    EXPECT_NEAR(bar.FillAmount(), 0.35f, 1e-5f);
    Time::SetTimeScale(1);
    // Five steps remained when time stopped; six frames cover them with one to spare.
    h.t.Frames(6);
    EXPECT_EQ(bar.FillAmount(), 0.2f);

    h.ui->_particleBead->Stop();
    h.ui->SetRadialBarLosing(0.2f);  // no change: no particles
    EXPECT_FALSE(h.ui->_particleGood->IsPlaying());
    EXPECT_FALSE(h.ui->_particleBead->IsPlaying());
}

TEST(InGameUI, RadialBarsHideEachOther) {
    // The type names the one region to keep. "all" hides the three of them, while an empty or
    // unknown type hides none.
    struct Case {
        const char* type;
        const char* shown;  // arrow, simple, losing regions after the call
    } cases[] = {{"simple", "010"}, {"losing", "001"}, {"all", "000"}, {"", "111"}, {"other", "111"}};
    for (const Case& c : cases) {
        Hud h;
        for (auto* r : {&h.ui->_regionRadialBarArrow, &h.ui->_regionRadialBarSimple, &h.ui->_regionRadialBarLosing})
            (*r)->SetActive(true);
        h.ui->FalseRadialBars(c.type);
        std::string s;
        for (auto* r : {&h.ui->_regionRadialBarArrow, &h.ui->_regionRadialBarSimple, &h.ui->_regionRadialBarLosing})
            s += (*r)->ActiveSelf() ? '1' : '0';
        EXPECT_EQ(s, c.shown) << c.type;
    }
    Hud h;
    // The same rule seen through the bar methods: showing one radial bar must hide the other, in
    // both directions.
    h.ui->SetRadialBarSimple(2, 1);
    h.ui->SetRadialBarLosing(0.5f);
    EXPECT_FALSE(h.ui->_regionRadialBarSimple->ActiveSelf());
    EXPECT_TRUE(h.ui->_regionRadialBarLosing->ActiveSelf());
    h.ui->SetRadialBarSimple(2, 1);
    EXPECT_TRUE(h.ui->_regionRadialBarSimple->ActiveSelf());
    EXPECT_FALSE(h.ui->_regionRadialBarLosing->ActiveSelf());
}

TEST(InGameUI, LineBarEmptiesAndItsKnobSlidesAsCurNearsAll) {
    // The fill is 1 - cur / all, kept within 0 to 1, and the knob runs from 250 to -250: 5 of 10
    // gives 0.5 and x = 0. 15 of 10 stops at the empty end, -10 at the full end, and a maximum of
    // 0 counts as no progress.
    struct Case {
        float all, cur, fill, knobX;
    } cases[] = {{10, 0, 1, 250},   {10, 5, 0.5f, 0},  {10, 10, 0, -250},
                 {10, 15, 0, -250}, {10, -10, 1, 250}, {0, 0, 1, 250}};
    for (const Case& c : cases) {
        Hud h;
        Widget& knob = *h.ui->ImageLineKnob;
        // The height of 12 is there to show that the method moves the knob sideways and leaves y
        // as it was.
        knob.SetLocalPosition({0, 12});
        h.ui->SetLinePBar(c.all, c.cur);
        EXPECT_TRUE(h.ui->RegionLineBar->ActiveSelf());
        EXPECT_NEAR(h.ui->Fill->FillAmount(), c.fill, 1e-5f) << c.cur << " of " << c.all;
        EXPECT_NEAR(knob.LocalPosition().x, c.knobX, 1e-3f) << c.cur << " of " << c.all;
        EXPECT_NEAR(knob.LocalPosition().y, 12, 1e-3f);
    }
}

TEST(InGameUI, ArrowKnobTurnsFrom500To220DegreesKeepingItsTilt) {
    // The angle is 500 - 280 * cur / all, with the ratio kept within 0 to 1, and is listed here
    // modulo 360. 0 of 4 gives 500, which is 140; 2 of 4 gives 360, which is 0; 8 of 4 stops at
    // 220.
    struct Case {
        float all, cur, z;
    } cases[] = {{4, 0, 140}, {4, 4, 220}, {4, 2, 0}, {4, 8, 220}, {4, -1, 140}};
    for (const Case& c : cases) {
        Hud h;
        Transform& knob = h.ui->ImageRadialKnob->GetTransform();
        // The y angle of 30 must survive the call, while the z angle of 10 is there to be
        // overwritten.
        knob.SetLocalEulerAngles({0, 30, 10});
        h.ui->SetRadialBarArrow(c.all, c.cur);
        EXPECT_TRUE(h.ui->RegionRadialBar->ActiveSelf());
        Quillway::Vec3 e = knob.LocalEulerAngles();
        // Angles are compared around the circle: 359.999 against 0 differs by 359.999 one way but
        // 0.001 the other, and the smaller one counts.
        float dz = std::fmod(std::fabs(e.z - c.z), 360.0f);
        EXPECT_LT(std::min(dz, 360 - dz), 0.01f) << c.cur << " of " << c.all << ": " << e.z;
        EXPECT_NEAR(e.y, 30, 0.01f);
    }
}

TEST(InGameUI, CountersShowTheStoredValuesWhenSetAndWhenShown) {
    Hud h;
    SettingsStore& store = h.t.engine().Service<SettingsStore>();
    store.SetInt("CoinCount", 1250);
    store.SetInt("NumLevel", 7);
    h.ui->Set();
    EXPECT_EQ(h.ui->CoinCounter->GetText(), "1250");
    EXPECT_EQ(h.ui->NumLevel->GetText(), "7");

    store.SetInt("CoinCount", 985);
    h.ui->Object().SetActive(false);
    h.ui->Object().SetActive(true);
    EXPECT_EQ(h.ui->CoinCounter->GetText(), "985");

    store.SetInt("CoinCount", -3);  // an edited store's negative balance shows as the wallet reads it
    h.ui->Set();
    EXPECT_EQ(h.ui->CoinCounter->GetText(), "0");

    h.ui->CoinCounter = nullptr;  // absent texts are skipped
    h.ui->NumLevel = nullptr;
    h.ui->Set();
}
