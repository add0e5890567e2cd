#pragma once
#include <deque>
#include <vector>

#include "path/path_drawer.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/math/vec3.h"

class InGameUI;
class LevelManager;
class Tutorial;
class Wow;

namespace Quillway::Platform {
class Image;
class Text;
struct RayHit;
}  // namespace Quillway::Platform

namespace Quillway::Car {
class CarPresenter;
}
namespace Quillway::Character {
class AllyPresenter;
class BossGiantPresenter;
class EnemyChecker;
}  // namespace Quillway::Character
namespace Quillway::Input {
class ImprovedTouchpad;
}

namespace Quillway {

class Root;

// What the player is told while a level runs, beside the level's own script: the hints at the
// moments they describe, the route progress and stage bars, praise for multi-kills, the car's and
// the boss's health bars, a flashing message for a thrown-away stroke, and a moment of slow
// motion when the boss falls. It only listens to the participants' events after the level root
// has wired them (execution order 2), and stays idle in a level the root refused.
//
// Coins for the kills are paid into the balance when the level ends, won or lost, with a bonus
// for a win (amounts in the economy's configuration); the win or lost panel counts them up.
//
// The hold hint is shown when the drive starts with no finger down, until the player has held to
// shoot (the stored flag then keeps it away at the next drive starts); it comes back whenever an
// enemy is in the allies' line of fire with no finger down for a second, and at the boss fight
// when nothing is held within its first 1.5 s; it hides once the finger has been down for half a
// second. A loss in which the finger was never held removes the flag, so the next attempt shows it
// at the drive's start. During the boss fight the drag hint points to the side the guns must turn
// while the boss stands well off their line. The lost panel says what ended the attempt.
class LevelFeedback : public Platform::Behaviour {
public:
    static constexpr int kExecutionOrder = 2;

    Platform::Ref<Platform::Text> _strokeMessage;
    Platform::Ref<Platform::Image> _carHealthFill;
    Platform::Ref<Platform::SceneObject> _bossHealthRegion;
    Platform::Ref<Platform::Image> _bossHealthFill;
    Platform::Ref<Platform::Text> _winCoins, _lostCoins;        // on the win and lost panels, counted up
    Platform::Ref<Platform::Text> _winEarnedBy, _lostEarnedBy;  // what earned them
    Platform::Ref<Platform::Text> _lostCause;                   // on the lost panel; may be absent
    float _messageSeconds = 2.2f;                               // real seconds the stroke message stays
    float _slowMotionFactor = 0.3f;                             // of game time, while the boss falls
    float _slowMotionSeconds = 1.2f;                            // real seconds
    float _multiKillSeconds = 1.0f;                             // game seconds within which kills count together
    float _countUpSeconds = 0.8f;                               // real seconds of the panels' coin count-up

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // For tests: the message shown for each reason.
    static const char* MessageFor(Path::PathDrawer::RejectReason reason);
    enum class LossCause { Club, NoShots, Water, WornDown };
    static const char* MessageFor(LossCause cause);
    LossCause CauseOfLoss() const;
    static constexpr float kDragHintDegrees = 15;  // the boss this far off the guns' line
    bool HeldDuringDrive() const { return _heldDuringDrive; }
    bool SlowMotionActive() const { return _slowMotionLeft > 0; }
    int Kills() const { return _killCount; }

    // What earned a level's coins, for the end panels: "3 kills x 5 + win bonus 25".
    static std::string EarnedBy(int kills, int coinsPerKill, int winBonus);
    static void Describe(Platform::TypeBuilder<LevelFeedback>& t);

private:
    void OnLevelLost();
    void OnLevelWin();
    void OnLateEnd();
    void PayCoins(bool won);
    void OnPathCreated(const std::vector<Vec3>& path);
    void OnStrokeRejected(Path::PathDrawer::RejectReason reason);
    void OnCarLastPointReached();
    void OnBossDied();
    void OnEnemyKilled();
    float RouteLeft() const;
    void UpdateHints(bool holding);
    void HideHints();
    void OnAllySight(const Platform::RayHit& hit);
    // Signed degrees from the seated allies' aim to the boss (positive: to the right); 0 with no
    // ally seated.
    float BossOffAim() const;

    Platform::Ref<InGameUI> _hud;
    Platform::Ref<::Tutorial> _tutorial;
    Platform::Ref<::Wow> _wow;
    Platform::Ref<Path::PathDrawer> _pathDrawer;
    Platform::Ref<Car::CarPresenter> _car;
    Platform::Ref<Character::BossGiantPresenter> _boss;
    Platform::Ref<Input::ImprovedTouchpad> _touchpad;
    Platform::Ref<::LevelManager> _levelManager;
    bool _active = false;
    bool _driving = false;
    bool _bossOut = false;
    // The finger still down from drawing, lifted as the car sets off, is not holding to shoot.
    static constexpr float kHeldSeconds = 0.5f;
    float _heldSeconds = 0;
    bool _heldDuringDrive = false;
    // The hold and drag hints' moments.
    static constexpr float kEnemyInLineSeconds = 1.0f, kFightHoldSeconds = 1.5f;
    float _holdStreak = 0;    // seconds the finger has been down without a break
    float _sinceHeld = 0;     // seconds since the finger was last down, from the drive's start
    float _fightSeconds = 0;  // since the boss came out
    bool _heldInFight = false;
    bool _startPrompted = false, _fightPrompted = false;
    double _enemyInLineAt = -1e9;  // game time an ally's sight last met an enemy
    bool _ended = false;
    std::vector<Platform::Ref<Character::AllyPresenter>> _allies;
    std::vector<Platform::Ref<Character::EnemyChecker>> _sights;
    int _carMaxHealth = 1;
    std::vector<Vec3> _route;
    std::vector<float> _routeLength;  // from the start to each point
    mutable size_t _routeSegment = 0;
    std::deque<double> _kills;  // game times of the recent kills
    int _killCount = 0;
    bool _paid = false;
    int _coinsEarned = 0;
    float _countUp = -1;  // real seconds into the count-up; below 0 before it starts
    float _messageLeft = 0;
    float _slowMotionLeft = 0;
};

}  // namespace Quillway
