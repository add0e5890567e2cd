#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/human_hand.h"
#include "autoplay/player_model.h"

using namespace Quillway;
using Autoplay::HumanHand;
using Autoplay::PlayerModel;

namespace {

constexpr double kFrame = 1.0 / 60.0;
const Vec2 kScreen{540, 960};

// What a hand did over a drive of `seconds` with the target always `error` degrees off the aim.
struct Drive {
    bool liftedAtStart = false;
    double firstDown = -1;  // seconds after the drive's start
    int lifts = 0;          // times a held finger lifted
    float movedRight = 0, movedLeft = 0;
    double firstMove = -1;
    std::vector<float> xs;  // the finger's x each frame, -1 while lifted
};

Drive Play(const std::string& model, uint64_t seed, float error, double seconds) {
    HumanHand hand(*PlayerModel::Find(model), seed);
    Drive d;
    std::optional<Vec2> finger = Vec2{270, 432};  // the drawing finger, at the end marker
    d.liftedAtStart = hand.LiftsAtDriveStart(0);
    if (d.liftedAtStart) finger.reset();
    int target = 0;
    for (double t = kFrame; t < seconds; t += kFrame) {
        std::optional<Vec2> next = hand.Drive(t, finger, HumanHand::Aim{&target, error}, kScreen);
        if (next && !finger && d.firstDown < 0) d.firstDown = t;
        if (!next && finger) ++d.lifts;
        if (next && finger && next->x != finger->x) {
            if (d.firstMove < 0) d.firstMove = t;
            (next->x > finger->x ? d.movedRight : d.movedLeft) += std::fabs(next->x - finger->x);
        }
        finger = next;
        d.xs.push_back(finger ? finger->x : -1);
    }
    return d;
}

}  // namespace

TEST(PlayerModel, FindsEachModelByName) {
    for (const char* name : {"plain", "novice", "casual", "expert"}) {
        ASSERT_NE(PlayerModel::Find(name), nullptr) << name;
        EXPECT_EQ(PlayerModel::Find(name)->name, name);
    }
    EXPECT_TRUE(PlayerModel::Find("expert")->expert);
    EXPECT_EQ(PlayerModel::Find("Novice"), nullptr);
    EXPECT_EQ(PlayerModel::Names(), "plain, novice, casual, expert");
}

// The hold: when the finger goes down after the drive starts, and whether it ever drags, with the
// target far off the aim (a dragging hand would turn toward it).
TEST(HumanHand, HoldsFromItsReactionAndDragsOnlyWhenItsModelDoes) {
    struct Case {
        const char* model;
        bool lifts;
        double downMin, downMax;
        bool drags;
    } cases[] = {
        {"plain", false, 0, 0, false},
        {"novice", true, 0.6, 1.2, false},
        {"casual", true, 0.3, 0.5, true},
    };
    for (const Case& c : cases)
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(std::string(c.model) + " seed " + std::to_string(seed));
            Drive d = Play(c.model, seed, 30, 6);
            EXPECT_EQ(d.liftedAtStart, c.lifts);
            if (c.lifts) {
                EXPECT_GE(d.firstDown, c.downMin - kFrame);
                EXPECT_LE(d.firstDown, c.downMax + kFrame);
            } else {
                EXPECT_LT(d.firstDown, 0) << "the drawing finger stays down";
            }
            if (c.drags) {
                EXPECT_GT(d.movedRight, 0);
                EXPECT_GE(d.firstMove, d.firstDown + 0.3 - kFrame) << "a reaction before the drag";
            } else {
                EXPECT_EQ(d.movedRight + d.movedLeft, 0);
            }
        }
}

// The casual drags toward the target's side (with a late release it overshoots and comes back,
// so some drags go the other way, but most of the distance is toward the target).
TEST(HumanHand, CasualDragsTowardTheTarget) {
    for (float error : {35.0f, -35.0f})
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            Drive d = Play("casual", seed, error, 4);
            float toward = error > 0 ? d.movedRight : d.movedLeft, away = error > 0 ? d.movedLeft : d.movedRight;
            EXPECT_GT(toward, away) << "error " << error << " seed " << seed;
        }
}

TEST(HumanHand, NoviceSometimesLetsGoAndThePlainPlayerNever) {
    int novices = 0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        EXPECT_EQ(Play("plain", seed, 0, 60).lifts, 0);
        novices += Play("novice", seed, 0, 60).lifts > 0;
    }
    EXPECT_GE(novices, 15) << "about once in ten seconds, over a minute";
}

TEST(HumanHand, RepeatsItselfForItsSeed) {
    for (const char* model : {"novice", "casual"}) {
        EXPECT_EQ(Play(model, 7, 20, 20).xs, Play(model, 7, 20, 20).xs) << model;
        EXPECT_NE(Play(model, 7, 20, 20).xs, Play(model, 8, 20, 20).xs) << model;
    }
}

TEST(HumanHand, SwaysWithinItsModelAndNotAtTheMarkers) {
    for (const char* model : {"plain", "novice", "casual"}) {
        HumanHand hand(*PlayerModel::Find(model), 3);
        const float total = 20, most = PlayerModel::Find(model)->wobble;
        EXPECT_EQ(hand.Sway(0, total), (Vec2{0, 0})) << model;
        EXPECT_EQ(hand.Sway(total, total), (Vec2{0, 0})) << model;
        float largest = 0;
        for (float d = 0; d <= total; d += 0.1f) {
            Vec2 s = hand.Sway(d, total);
            largest = std::max(largest, std::max(std::fabs(s.x), std::fabs(s.y)));
        }
        EXPECT_LE(largest, most + 1e-3f) << model;
        if (most > 0) {
            EXPECT_GT(largest, 0.5f * most) << model;
        }
    }
}
