#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "autoplay/auto_player.h"
#include "car/car_presenter.h"
#include "character/enemy_runner_presenter.h"
#include "combat/bullet.h"
#include "flow/coin_wallet.h"
#include "flow/economics.h"
#include "flow/level_manager.h"
#include "level/level_feedback.h"
#include "model/car/car_config_data.h"
#include "model/character/ally_config_data.h"
#include "model/character/character_config_data.h"
#include "model/economy/economy_config_data.h"
#include "model/economy/money.h"
#include "model/economy/upgrades.h"
#include "model/require_config.h"
#include "path/route_finger.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input_driver.h"
#include "platform/services/atomic_file.h"
#include "platform/services/settings_store.h"
#include "platform/ui/text.h"
#include "support/platform_limits.h"
#include "support/test_engine.h"
#include "ui/garage.h"
#include "ui/in_game_ui.h"
#include "ui/tutorial.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Model::Economy::EconomyConfigData;
using Model::Economy::Money;
using Model::Economy::Upgrade;
using Model::Economy::Upgrades;

namespace {

struct Played {
    bool won = false;
    int carHealth = 0;
    int kills = 0;
    int shots = 0;  // ally bullets fired
    double seconds = 0;
    int balance = 0;
    std::string winCoins, earnedBy;
    std::string hudWhileCounting, hudAfterCount;  // the HUD's coin total
};

struct Coins : ::testing::Test {
    Testing::TestEngine t;
    // The store belongs to the engine, so it must stay declared after t.
    SettingsStore& store = t.engine().Service<SettingsStore>();
    const EconomyConfigData& economy = *Model::RequireConfig<EconomyConfigData>();

    // Level1 played by autoplay to its win panel, counting the allies' shots.
    Played Autoplay() {
        Played run;
        EXPECT_TRUE(t.engine().LoadSceneNow("Level1"));
        // A finger the last run left down (it held to the win) is lifted first, on the new menu.
        InputDriver& input = t.engine().Service<InputDriver>();
        if (input.PointerHeld()) {
            input.Release();
            t.Frame();
        }
        Autoplay::AutoPlayer player(t.engine());
        std::optional<Autoplay::LevelResult> result;
        std::set<const SceneObject*> flying;
        for (int frame = 0; frame < 60 * 150 && !result; ++frame) {
            player.BeforeFrame();
            t.Frame();
            result = player.TakeResult();
            std::set<const SceneObject*> now;
            t.scene().ForEach<Character::Bullet>(false, [&](Character::Bullet* b) {
                if (b->Object().Name().find("AllyBullet") == std::string::npos) return;
                now.insert(&b->Object());
                if (!flying.count(&b->Object())) ++run.shots;
            });
            flying = std::move(now);
        }
        if (!result) return run;
        // Stay on the win panel: the player's tap on its button is not let through.
        t.engine().Service<InputDriver>().ClearPending();
        run.won = result->Won();
        run.seconds = result->gameSeconds;
        run.carHealth = t.scene().FindFirstIncludingInactive<Car::CarPresenter>()->Health();
        auto& feedback = *t.scene().FindFirst<LevelFeedback>();
        run.kills = feedback.Kills();
        const InGameUI& hud = *t.scene().FindFirstIncludingInactive<InGameUI>();
        t.Frames(10);
        run.hudWhileCounting = hud.CoinCounter->GetText();
        t.Frames(80);  // the count-up runs in real time on the frozen win panel
        run.winCoins = feedback._winCoins->GetText();
        run.earnedBy = feedback._winEarnedBy->GetText();
        run.hudAfterCount = hud.CoinCounter->GetText();
        run.balance = CoinWallet::Balance();
        return run;
    }

    // Level1 with its route drawn (the first hint's flag stored) and two runners shot.
    void TwoKillsIntoLevel1() {
        ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
        t.Frame();
        LevelManager::Instance()->LevelStart();
        Testing::RouteFinger finger(t);
        finger.Press(Testing::kLevel1Start);
        finger.DragAlong(Testing::kLevel1Route);
        finger.Release();
        auto runners = t.scene().FindAll<Character::EnemyRunnerPresenter>();
        ASSERT_GE(runners.size(), 2u);
        runners[0]->Kill();
        runners[1]->Kill();
        t.Frame();
    }

    // Runs `action` in a child killed at each of its store writes in turn, at each point of the
    // write, and hands `check` the store each left on disk (and whether that write had landed).
    // The child that gets through every write ends the loop; `action` may take `maxWrites` at most.
    void KilledAtEveryWrite(const std::function<void()>& action, int maxWrites,
                            const std::function<void(const std::map<std::string, int>&, bool landed)>& check) {
        using Point = AtomicFile::StopPoint;
        const std::filesystem::path file = store.File();
        for (Point point : {Point::BeforeWrite, Point::AfterTempWrite, Point::AfterRename}) {
            for (int write = 1;; ++write) {
                SCOPED_TRACE("killed at write " + std::to_string(write) + ", point " +
                             std::to_string(static_cast<int>(point)));
                ASSERT_TRUE(store.Save());  // the store as it was before the action
                pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    Log::SetConsole(false);
                    AtomicFile::StopAtWriteForTest(write, point);
                    action();
                    store.Flush();  // _exit skips the flush the store makes as it ends
                    ::_exit(0);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL));
                check(SettingsStore(file).Values(), finished || point == Point::AfterRename);
                if (finished) break;
                ASSERT_LE(write, maxWrites);
            }
        }
    }
};

}  // namespace

TEST_F(Coins, AWonLevelPaysItsKillsAndTheBonusAndCountsThemUp) {
    store.SetInt("CoinCount", 7);
    Played run = Autoplay();
    ASSERT_TRUE(run.won);
    ASSERT_GT(run.kills, 0);
    const int earned = run.kills * economy.coinsPerKill + economy.winBonus;
    EXPECT_EQ(run.balance, 7 + earned);
    EXPECT_EQ(store.GetInt("CoinCount"), 7 + earned);
    EXPECT_EQ(run.winCoins, "+" + std::to_string(earned));
    EXPECT_EQ(store.GetInt("Money"), 0);  // the money holder's balance is another one
    // The panel says what earned them; the HUD's total takes them when the count has ended.
    EXPECT_EQ(run.earnedBy, std::to_string(run.kills) + (run.kills == 1 ? " kill x " : " kills x ") +
                                std::to_string(economy.coinsPerKill) + " + win bonus " +
                                std::to_string(economy.winBonus));
    EXPECT_EQ(run.hudWhileCounting, "7");
    EXPECT_EQ(run.hudAfterCount, std::to_string(7 + earned));
}

TEST_F(Coins, ALostLevelKeepsItsKillCoins) {
    ASSERT_NO_FATAL_FAILURE(TwoKillsIntoLevel1());
    t.scene().FindFirst<Car::CarPresenter>()->Kill();
    t.Frames(3);
    EXPECT_EQ(store.GetInt("CoinCount"), 2 * economy.coinsPerKill);
    LevelManager::Instance()->LevelWin();  // a win after the loss pays nothing more
    t.Frame();
    EXPECT_EQ(store.GetInt("CoinCount"), 2 * economy.coinsPerKill);
}

// Every figure of the money is counted wide and kept in 0..2147483647, what the store holds.
TEST_F(Coins, TheMoneyRules) {
    struct Row {
        const char* what;
        std::function<int()> got;
        int want;
    };
    auto balanceAfter = [&](int stored, int use) {
        return [=, this] {
            store.SetInt("CoinCount", stored);
            CoinWallet::UseMoney(use);
            return store.GetInt("CoinCount");
        };
    };
    auto price = [&](int armourPrice, int bought) {
        return [=, this] {
            EconomyConfigData e = economy;
            e.armourPrice = armourPrice;
            store.SetInt("UpgradeArmour", bought);
            return Upgrades::NextPrice(e, Upgrade::Armour);
        };
    };
    auto payout = [&](int perKill, int bonus, int kills, bool won) {
        return [=] {
            EconomyConfigData e;
            e.coinsPerKill = perKill;
            e.winBonus = bonus;
            return e.Payout(kills, won);
        };
    };
    auto carHealth = [&](int health, int perLevel, int bought) {
        return [=, this] {
            EconomyConfigData e = economy;
            e.armourHealthPerLevel = perLevel;
            store.SetInt("UpgradeArmour", bought);
            Model::Car::CarConfigData car;
            car.health = health;
            Model::Character::AllyConfigData ally;
            Upgrades::ApplyTo(e, car, ally);
            return car.health;
        };
    };
    const int top = 2147483647;
    const std::vector<Row> rows = {
        {"a win's 40 on a full balance stays at the top", balanceAfter(top, 40), top},
        {"a win's 40 on 7", balanceAfter(7, 40), 47},
        {"a payment of the whole balance", balanceAfter(80, -80), 0},
        {"a use below 0 stops at 0", balanceAfter(5, -top), 0},
        {"the first armour level", price(40, 0), 40},
        {"the third armour level", price(40, 2), 120},
        {"the third level of 1431655766 is the top, not 2", price(1431655766, 2), top},
        {"none after the top level", price(40, 3), 0},
        {"kills and the bonus", payout(5, 25, 4, true), 45},
        {"a loss pays no bonus", payout(5, 25, 4, false), 20},
        {"coinsPerKill at the top, two kills", payout(top, 0, 2, false), top},
        {"winBonus at the top and a kill", payout(1, top, 1, true), top},
        {"armour health", carHealth(100, 5, 2), 110},
        {"armour health at the top", carHealth(100, top, 3), top},
    };
    for (const Row& row : rows) {
        store.DeleteAll();
        EXPECT_EQ(row.got(), row.want) << row.what;
    }

    // A stored figure out of its range is clamped, written back, and reported once by its key.
    const std::vector<std::tuple<const char*, int, std::function<int()>, int>> clamps = {
        {"CoinCount", -2147483609, [] { return CoinWallet::Balance(); }, 0},
        {"UpgradeArmour", 7, [this] { return Upgrades::Level(economy, Upgrade::Armour); }, economy.maxUpgradeLevel},
        {"UpgradeFireRate", -1, [this] { return Upgrades::Level(economy, Upgrade::FireRate); }, 0},
    };
    for (auto& [key, stored, read, want] : clamps) {
        SCOPED_TRACE(key);
        store.DeleteAll();
        store.SetInt(key, stored);
        LogCapture log;
        EXPECT_EQ(read(), want);
        EXPECT_EQ(read(), want);
        EXPECT_EQ(store.GetInt(key), want);
        EXPECT_EQ(log.Count(std::string("\"") + key + "\" holds " + std::to_string(stored)), 1);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

// The money holder pays and earns by the coins' wallet rule but reads its balance as stored: a
// negative figure another writer left is neither repaired nor reported; a use still ends in range.
TEST_F(Coins, TheMoneyHoldersBalanceIsReadAsStored) {
    auto& bank = t.NewScene().CreateObject("Bank").AddComponent<Economics>();
    store.SetInt("Money", -5);
    LogCapture log;
    EXPECT_EQ(bank.Money(), -5);
    EXPECT_FALSE(bank.CanPayPrice(0));
    EXPECT_EQ(store.GetInt("Money"), -5);
    EXPECT_TRUE(log.Lines().empty());
    bank.UseMoney(3);
    EXPECT_EQ(bank.Money(), 0);
    bank.SetMoney(2147483647);
    bank.UseMoney(1);
    EXPECT_EQ(bank.Money(), 2147483647);
    EXPECT_TRUE(bank.CanPayPrice(2147483647));
}

// The health counter reports a death at every blow that leaves it at or below 0; the level counts
// the enemy's one death.
TEST_F(Coins, TwoBlowsInOneFrameAreOneKill) {
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
    t.Frame();
    LevelManager::Instance()->LevelStart();
    auto runners = t.scene().FindAll<Character::EnemyRunnerPresenter>();
    ASSERT_GE(runners.size(), 2u);
    runners[0]->TakeDamage(100000);
    runners[0]->TakeDamage(100000);
    runners[1]->Kill();
    runners[1]->TakeDamage(1);
    t.Frame();
    EXPECT_EQ(t.scene().FindFirst<LevelFeedback>()->Kills(), 2);
    LevelManager::Instance()->LevelLost();
    EXPECT_EQ(store.GetInt("CoinCount"), 2 * economy.coinsPerKill);
}

// A crash anywhere in a purchase leaves the store before it or after it: the coins are never
// gone without the upgrade, and the upgrade never comes free.
TEST_F(Coins, APurchaseKilledAtAnyWriteLosesNothing) {
    QW_SKIP_WITHOUT_FORK();
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
    t.Frame();
    Garage& garage = *t.scene().FindFirst<Garage>();
    store.SetInt("CoinCount", 3 * economy.armourPrice);
    store.SetInt("UpgradeArmour", 1);
    const std::map<std::string, int> before = store.Values();
    std::map<std::string, int> after = before;
    after["CoinCount"] = economy.armourPrice;
    after["UpgradeArmour"] = 2;
    KilledAtEveryWrite(
        [&] { garage.Buy(Upgrade::Armour); }, 1,
        [&](const std::map<std::string, int>& stored, bool landed) { EXPECT_EQ(stored, landed ? after : before); });
}

// A crash anywhere in a level's end leaves it unpaid with its hint flag, or paid once without it.
TEST_F(Coins, ALevelEndKilledAtAnyWritePaysOnceOrNotAtAll) {
    QW_SKIP_WITHOUT_FORK();
    store.SetInt("CoinCount", 7);
    store.SetInt(::Tutorial::kHoldLearnedKey, 1);  // held to shoot in an earlier level
    TwoKillsIntoLevel1();
    const std::map<std::string, int> before = store.Values();
    ASSERT_EQ(before.at("_tutor1"), 1);
    std::map<std::string, int> after = before;
    after["CoinCount"] = 7 + 2 * economy.coinsPerKill;
    after.erase(::Tutorial::kHoldLearnedKey);  // the finger was never held during the drive
    KilledAtEveryWrite(
        [] { LevelManager::Instance()->LevelLost(); }, 1,
        [&](const std::map<std::string, int>& stored, bool landed) { EXPECT_EQ(stored, landed ? after : before); });
}

TEST_F(Coins, TheGarageRefusesWhatTheBalanceCannotPay) {
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
    t.Frame();
    Garage& garage = *t.scene().FindFirst<Garage>();
    store.SetInt("CoinCount", economy.armourPrice);
    garage.Refresh();
    const float labelAlpha = garage._armourLabel->color.a;  // payable: as authored
    store.SetInt("CoinCount", economy.armourPrice - 1);
    EXPECT_FALSE(garage.Buy(Upgrade::Armour));
    EXPECT_EQ(CoinWallet::Balance(), economy.armourPrice - 1);
    EXPECT_EQ(Upgrades::Level(economy, Upgrade::Armour), 0);
    EXPECT_TRUE(garage._message->Object().ActiveSelf());
    const Color4 refused = garage._message->color;
    // The upgrade it cannot pay is dimmed and says what is missing, beside what it gives.
    EXPECT_NE(garage._armourLabel->GetText().find("need 1 more"), std::string::npos) << garage._armourLabel->GetText();
    EXPECT_NE(garage._armourLabel->GetText().find("car health"), std::string::npos);
    EXPECT_LT(garage._armourLabel->color.a, labelAlpha);

    store.SetInt("CoinCount", economy.armourPrice);  // exactly the price
    EXPECT_TRUE(garage.Buy(Upgrade::Armour));
    EXPECT_NE(garage._message->color, refused);  // success and refusal look apart
    EXPECT_EQ(CoinWallet::Balance(), 0);
    EXPECT_EQ(store.GetInt("UpgradeArmour"), 1);
    EXPECT_EQ(Upgrades::NextPrice(economy, Upgrade::Armour), 2 * economy.armourPrice);

    store.SetInt("CoinCount", 100000);
    store.SetInt("UpgradeFireRate", economy.maxUpgradeLevel);
    EXPECT_FALSE(garage.Buy(Upgrade::FireRate));  // at the top level
    EXPECT_EQ(CoinWallet::Balance(), 100000);
}

// Compares an unupgraded run with one run for each upgrade. The configured figures are noted
// first, so that the end of the test can show the shared asset was not changed by any run.
TEST_F(Coins, UpgradesChangeTheLevelsCopyOfTheFiguresOnly) {
    const int configuredHealth = Model::RequireConfig<Model::Car::CarConfigData>()->health;
    const Vec2 configuredFireRate = Model::RequireConfig<Model::Character::CharacterConfigData>()->ally.randomFireRate;
    const Played plain = Autoplay();
    ASSERT_TRUE(plain.won);
    // Clears the coins and progress of the previous run, so the upgrade set next is the only
    // difference in the store.
    store.DeleteAll();
    store.SetInt("UpgradeArmour", 2);
    const Played armoured = Autoplay();
    ASSERT_TRUE(armoured.won);
    EXPECT_GT(armoured.carHealth, plain.carHealth);

    store.DeleteAll();
    store.SetInt("UpgradeFireRate", economy.maxUpgradeLevel);
    const Played faster = Autoplay();
    ASSERT_TRUE(faster.won);
    // With no shots in the plain run, its rate would be 0 and a single shot in the faster run
    // would pass.
    ASSERT_GT(plain.shots, 0);
    // Rates are compared rather than totals because the runs may last for different times.
    EXPECT_GT(faster.shots / faster.seconds, plain.shots / plain.seconds);

    // The cached asset still holds the configured figures.
    EXPECT_EQ(Model::RequireConfig<Model::Car::CarConfigData>()->health, configuredHealth);
    const Vec2 fireRate = Model::RequireConfig<Model::Character::CharacterConfigData>()->ally.randomFireRate;
    EXPECT_EQ(fireRate.x, configuredFireRate.x);
    EXPECT_EQ(fireRate.y, configuredFireRate.y);
}

// Each upgrade's label: level, next price, what a level gives, and the coins a purchase lacks.
TEST_F(Coins, AnUpgradeSaysWhatItGivesAndWhatTheBalanceLacks) {
    struct Case {
        Upgrade upgrade;
        int level, balance;
        int missing;
        std::string says;
    } cases[] = {
        {Upgrade::Armour, 0, 0, economy.armourPrice,
         "+" + std::to_string(economy.armourHealthPerLevel) + " car health"},
        {Upgrade::Armour, 0, economy.armourPrice - 1, 1, "need 1 more"},
        {Upgrade::Armour, 0, economy.armourPrice, 0, "  -  " + std::to_string(economy.armourPrice)},
        {Upgrade::FireRate, 1, 0, 2 * economy.fireRatePrice, "% fire rate"},
        {Upgrade::FireRate, economy.maxUpgradeLevel, 0, 0, "MAX"},  // nothing left to pay for
    };
    for (const Case& c : cases) {
        store.SetInt(c.upgrade == Upgrade::Armour ? "UpgradeArmour" : "UpgradeFireRate", c.level);
        const Garage::Offer offer = Garage::OfferFor(economy, c.upgrade, c.balance);
        SCOPED_TRACE(offer.text);
        EXPECT_EQ(offer.missing, c.missing);
        EXPECT_NE(offer.text.find(c.says), std::string::npos);
        EXPECT_EQ(offer.text.find("need") != std::string::npos, c.missing > 0);
    }
}
