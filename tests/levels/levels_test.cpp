#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay/auto_player.h"
#include "autoplay/player_model.h"
#include "car/car_presenter.h"
#include "character/boss_giant_presenter.h"
#include "character/character_presenter.h"
#include "combat/i_health_system.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/services/analytics.h"
#include "platform/services/settings_store.h"
#include "support/shipped_levels.h"
#include "support/test_engine.h"

using namespace Quillway;

namespace {

// Searches the scene file as plain text. The quotes are part of the search, so a longer template
// name that merely begins the same doesn't match; an unreadable file counts as having no water.
bool HasDrowningWater(const std::string& scene) {
    std::ifstream in(Testing::TestEngine::ContentDir() / "scenes" / (scene + ".json"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Water drowns only where the ground is cut around it: a pond on one ground piece is a picture.
    return text.find("\"templates/hazards/water\"") != std::string::npos &&
           text.find("\"templates/level/ground_tile\"") != std::string::npos;
}

// Returns the newest event, or an empty string if nothing was written.
std::string LastAnalyticsLine(Testing::TestEngine& t) {
    std::ifstream in(t.engine().Config().dataDir / "analytics.jsonl");
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return last;
}

// The parameter is the scene name, which serves both to load the level and to name the test.
class ShippedLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedLevel, AutoplayWinsItFromAFreshStore) {
    Testing::TestEngine t;
    ASSERT_TRUE(t.engine().LoadSceneNow(GetParam()));
    Autoplay::AutoPlayer player(t.engine());
    std::optional<Autoplay::LevelResult> result;
    // Generous: a level plays in well under a minute of game time.
    for (int frame = 0; frame < 60 * 150 && !result; ++frame) {
        player.BeforeFrame();
        t.Frame();
        // Checked every frame, so a load that fails during play ends the test at once with its own
        // message instead of running into the frame limit.
        ASSERT_TRUE(t.engine().LastLoadError().empty()) << t.engine().LastLoadError();
        result = player.TakeResult();
        // Setting this environment variable to anything prints the state every 15 frames, four
        // times per second of play.
        if (std::getenv("QW_LEVEL_TRACE") && frame % 15 == 0) {
            auto* car = t.scene().FindFirstIncludingInactive<Car::CarPresenter>();
            auto* boss = t.scene().FindFirst<Character::BossGiantPresenter>();
            // A missing car or boss health prints as -1, and the distance as 0.0 unless both are
            // found.
            std::printf("%5d %-9s car %d at (%.1f, %.1f)  boss %s %.1f hp %d\n", frame, player.PhaseName(),
                        car ? car->Health() : -1, car ? car->GetTransform().Position().x : 0,
                        car ? car->GetTransform().Position().z : 0, boss ? "on" : "off",
                        boss && car ? Distance(boss->GetTransform().Position(), car->GetTransform().Position()) : 0.0f,
                        boss && boss->GetHealthSystem() ? boss->GetHealthSystem()->Health() : -1);
            // Lists the characters still alive with their layer and their distance from the car.
            for (auto* c : t.scene().FindAll<Character::CharacterPresenter>())
                if (car && c->GetHealthSystem() && !c->GetHealthSystem()->Dead())
                    std::printf("      %s %d %.1f\n", c->Object().Name().c_str(), c->Object().Layer(),
                                Distance(c->GetTransform().Position(), car->GetTransform().Position()));
        }
    }
    ASSERT_TRUE(result.has_value()) << GetParam() << " did not end";
    // Makes sure the result belongs to the level under test and not to another one loaded
    // meanwhile.
    EXPECT_EQ(result->scene, GetParam());
    EXPECT_EQ(result->outcome, "won") << GetParam() << ": allies seated " << result->alliesSeated << ", enemies killed "
                                      << result->enemiesKilled;
}

// Every upgrade bought to its top level changes the level's figures; the level is still won.
TEST_P(ShippedLevel, AutoplayWinsItWithEveryUpgradeBought) {
    Testing::TestEngine t;
    auto& store = t.engine().Service<Platform::SettingsStore>();
    // Stored before the scene loads, so the level starts with the upgrades already bought.
    store.SetInt("UpgradeArmour", 3);
    store.SetInt("UpgradeFireRate", 3);
    ASSERT_TRUE(t.engine().LoadSceneNow(GetParam()));
    Autoplay::AutoPlayer player(t.engine());
    std::optional<Autoplay::LevelResult> result;
    for (int frame = 0; frame < 60 * 150 && !result; ++frame) {
        player.BeforeFrame();
        t.Frame();
        result = player.TakeResult();
    }
    ASSERT_TRUE(result.has_value()) << GetParam() << " did not end";
    EXPECT_EQ(result->outcome, "won") << GetParam();
}

// A player copying the pencil gets a line accepted: the demonstrated route keeps off what
// throws a line away (seen through the drawing camera, a rail or a fence hides the ground just
// behind it), so the car starts driving.
TEST_P(ShippedLevel, ThePencilsRouteCanBeDrawnByHand) {
    Testing::TestEngine t;
    ASSERT_TRUE(t.engine().LoadSceneNow(GetParam()));
    Autoplay::AutoPlayer player(t.engine());
    player.PlayAs(*Autoplay::PlayerModel::Find("plain"), 1);
    std::optional<Autoplay::LevelResult> result;
    for (int frame = 0; frame < 60 * 60 && !result && std::string(player.PhaseName()) != "driving"; ++frame) {
        player.BeforeFrame();
        t.Frame();
        result = player.TakeResult();
    }
    EXPECT_EQ(std::string(player.PhaseName()), "driving") << GetParam() << ": " << (result ? result->outcome : "");
}

// The bare scene name becomes the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cycle, ShippedLevel, ::testing::ValuesIn(Testing::ShippedLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A simulated person of that model plays the level once with that seed, from a fresh store.
Autoplay::LevelResult PlayAs(const std::string& scene, const char* model, uint64_t seed) {
    Testing::TestEngine t;
    EXPECT_TRUE(t.engine().LoadSceneNow(scene));
    Autoplay::AutoPlayer player(t.engine());
    player.PlayAs(*Autoplay::PlayerModel::Find(model), seed);
    std::optional<Autoplay::LevelResult> result;
    for (int frame = 0; frame < 60 * 150 && !result; ++frame) {
        player.BeforeFrame();
        t.Frame();
        result = player.TakeResult();
    }
    EXPECT_TRUE(result.has_value()) << scene << " did not end";
    return result.value_or(Autoplay::LevelResult{});
}

// Through the real finger, the same seed plays the same game: the level's outcome, length and
// what was left over.
TEST(SimulatedPlayer, RepeatsTheGameForItsSeed) {
    for (const char* model : {"novice", "casual"}) {
        Autoplay::LevelResult a = PlayAs("Level2", model, 5), b = PlayAs("Level2", model, 5);
        EXPECT_EQ(a.outcome, b.outcome) << model;
        EXPECT_EQ(a.frames, b.frames) << model;
        EXPECT_EQ(a.carHealth, b.carHealth) << model;
        EXPECT_EQ(a.alliesSeated, b.alliesSeated) << model;
    }
}

// The ways each level is designed to be lost: every level by never holding to shoot (the boss
// clubs the car, or the enemies wear it down or knock it into the water first), and a level with
// water by a route that seeks it. Each shows the lost panel and reports the fail event.
struct DesignedLoss {
    std::string scene;
    Autoplay::AutoPlayer::Intent intent;
    std::vector<std::string> outcomes;  // any of these, each read off the lost panel
};

// Gives one case per level, plus a second for a level with drowning water: three levels, one of
// them with water, make four cases. It runs while the tests are being registered, so the content
// must be readable before any test starts.
std::vector<DesignedLoss> DesignedLosses() {
    std::vector<DesignedLoss> out;
    for (const auto& scene : Testing::ShippedLevels()) {
        out.push_back(
            {scene,
             Autoplay::AutoPlayer::Intent::HoldFire,
             {"lost: the boss's club destroyed the car", "lost: the car's health ran out", "lost: the car drowned"}});
        if (HasDrowningWater(scene))
            out.push_back({scene, Autoplay::AutoPlayer::Intent::SeekWater, {"lost: the car drowned"}});
    }
    return out;
}

// The test library finds this by its name and the argument's namespace, and uses it to print a
// failing case readably instead of as raw bytes.
void PrintTo(const DesignedLoss& loss, std::ostream* os) { *os << loss.scene << " " << static_cast<int>(loss.intent); }

class DesignedLossOf : public ::testing::TestWithParam<DesignedLoss> {};

TEST_P(DesignedLossOf, ShowsTheLostPanelAndReportsTheFail) {
    const DesignedLoss& loss = GetParam();
    Testing::TestEngine t;
    // Without this before the load there might be no fail event to read at the end.
    t.engine().Service<Platform::Analytics>().Initialize();
    ASSERT_TRUE(t.engine().LoadSceneNow(loss.scene));
    Autoplay::AutoPlayer player(t.engine());
    // Set before the first frame, so the whole attempt follows this intent.
    player.intent = loss.intent;
    std::optional<Autoplay::LevelResult> result;
    for (int frame = 0; frame < 60 * 150 && !result; ++frame) {
        player.BeforeFrame();
        t.Frame();
        result = player.TakeResult();
    }
    ASSERT_TRUE(result.has_value()) << loss.scene << " did not end";
    // The outcome must equal one of the listed texts exactly; which of them it was doesn't matter.
    const bool expected = std::find(loss.outcomes.begin(), loss.outcomes.end(), result->outcome) != loss.outcomes.end();
    EXPECT_TRUE(expected) << loss.scene << ": " << result->outcome;
    // The fail must be the last event written, so one followed by some other event wouldn't pass.
    EXPECT_NE(LastAnalyticsLine(t).find("progression_fail"), std::string::npos) << LastAnalyticsLine(t);
}

INSTANTIATE_TEST_SUITE_P(Cycle, DesignedLossOf, ::testing::ValuesIn(DesignedLosses()),
                         [](const ::testing::TestParamInfo<DesignedLoss>& info) {
                             // A level can appear twice and test names must be unique, so the
                             // intent is added: a scene called Level2 with water gives
                             // Level2_WithoutShooting and Level2_IntoTheWater.
                             return info.param.scene + (info.param.intent == Autoplay::AutoPlayer::Intent::SeekWater
                                                            ? "_IntoTheWater"
                                                            : "_WithoutShooting");
                         });

// A newcomer who copies the pencil, holds still from the start of the drive and never drags wins
// the first level of the cycle with a trunk of three allies or more.
TEST(FirstLevel, PlainPlayerWinsItWithThreeAlliesSeated) {
    const std::string first = Testing::ShippedLevels().front();
    Autoplay::LevelResult result = PlayAs(first, "plain", 1);
    EXPECT_EQ(result.outcome, "won") << first;
    EXPECT_GE(result.alliesSeated, 3) << first << ": the pencil's route passes too few allies";
}

}  // namespace
