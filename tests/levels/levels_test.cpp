#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay/auto_player.h"
#include "car/car_presenter.h"
#include "character/boss_giant_presenter.h"
#include "character/character_presenter.h"
#include "combat/i_health_system.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"
#include "support/test_engine.h"

using namespace Quillway;

namespace {

// The scenes of the level loader's cycle, read from the shipped file so that a new level is
// played here as soon as it joins the cycle.
std::vector<std::string> CycleScenes() {
    std::ifstream in(Testing::TestEngine::ContentDir() / "flow" / "LevelLoader.json");
    std::vector<std::string> names;
    if (!in) return names;
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return names;
    for (auto& n : j["fields"]["NameScene"]) names.push_back(n.get<std::string>());
    return names;
}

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
        ASSERT_TRUE(t.engine().LastLoadError().empty()) << t.engine().LastLoadError();
        result = player.TakeResult();
        if (std::getenv("QW_LEVEL_TRACE") && frame % 15 == 0) {
            auto* car = t.scene().FindFirstIncludingInactive<Car::CarPresenter>();
            auto* boss = t.scene().FindFirst<Character::BossGiantPresenter>();
            std::printf("%5d %-9s car %d at (%.1f, %.1f)  boss %s %.1f hp %d\n", frame, player.PhaseName(),
                        car ? car->Health() : -1, car ? car->GetTransform().Position().x : 0,
                        car ? car->GetTransform().Position().z : 0, boss ? "on" : "off",
                        boss && car ? Distance(boss->GetTransform().Position(), car->GetTransform().Position()) : 0.0f,
                        boss && boss->GetHealthSystem() ? boss->GetHealthSystem()->Health() : -1);
            for (auto* c : t.scene().FindAll<Character::CharacterPresenter>())
                if (car && c->GetHealthSystem() && !c->GetHealthSystem()->Dead())
                    std::printf("      %s %d %.1f\n", c->Object().Name().c_str(), c->Object().Layer(),
                                Distance(c->GetTransform().Position(), car->GetTransform().Position()));
        }
    }
    ASSERT_TRUE(result.has_value()) << GetParam() << " did not end";
    EXPECT_EQ(result->scene, GetParam());
    EXPECT_EQ(result->outcome, "won") << GetParam() << ": allies seated " << result->alliesSeated << ", enemies killed "
                                      << result->enemiesKilled;
}

// Every upgrade bought to its top level changes the level's figures; the level is still won.
TEST_P(ShippedLevel, AutoplayWinsItWithEveryUpgradeBought) {
    Testing::TestEngine t;
    auto& store = t.engine().Service<Platform::SettingsStore>();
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

INSTANTIATE_TEST_SUITE_P(Cycle, ShippedLevel, ::testing::ValuesIn(CycleScenes()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
