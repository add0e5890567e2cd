#include "level/level_feedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "car/car_presenter.h"
#include "character/ally_presenter.h"
#include "character/boss_giant_presenter.h"
#include "character/character_presenter.h"
#include "character/enemy_checker.h"
#include "flow/coin_wallet.h"
#include "flow/level_manager.h"
#include "input/improved_touchpad.h"
#include "level/root.h"
#include "model/economy/economy_config_data.h"
#include "model/layer.h"
#include "model/require_config.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/physics/ray_hit.h"
#include "platform/services/settings_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/in_game_ui.h"
#include "ui/tutorial.h"
#include "ui/wow.h"

namespace Quillway {

using namespace Platform;
using Reason = Path::PathDrawer::RejectReason;

QW_REGISTER_BEHAVIOUR(LevelFeedback, "Quillway.LevelFeedback");

void LevelFeedback::Describe(TypeBuilder<LevelFeedback>& t) {
    t.Field("_strokeMessage", &LevelFeedback::_strokeMessage).Field("_carHealthFill", &LevelFeedback::_carHealthFill);
    t.Field("_bossHealthRegion", &LevelFeedback::_bossHealthRegion)
        .Field("_bossHealthFill", &LevelFeedback::_bossHealthFill);
    t.Field("_winCoins", &LevelFeedback::_winCoins).Field("_lostCoins", &LevelFeedback::_lostCoins);
    t.Field("_lostCause", &LevelFeedback::_lostCause);
    t.Field("_winEarnedBy", &LevelFeedback::_winEarnedBy).Field("_lostEarnedBy", &LevelFeedback::_lostEarnedBy);
    t.Field("_countUpSeconds", &LevelFeedback::_countUpSeconds);
    t.Field("_messageSeconds", &LevelFeedback::_messageSeconds)
        .Field("_slowMotionFactor", &LevelFeedback::_slowMotionFactor)
        .Field("_slowMotionSeconds", &LevelFeedback::_slowMotionSeconds)
        .Field("_multiKillSeconds", &LevelFeedback::_multiKillSeconds);
}

const char* LevelFeedback::MessageFor(Reason reason) {
    switch (reason) {
        case Reason::AwayFromStart: return "Start your road on the start marker";
        case Reason::Blocked: return "Blocked! Draw around the obstacles";
        case Reason::LiftedEarly: return "Keep your finger down to the end marker";
    }
    return "";
}

const char* LevelFeedback::MessageFor(LossCause cause) {
    switch (cause) {
        case LossCause::Club: return "The boss's club got you\nShoot the boss before it reaches you";
        case LossCause::NoShots: return "No shots fired\nHold to shoot";
        case LossCause::Water: return "The car sank\nKeep the road out of the water";
        case LossCause::WornDown: return "Health ran out\nShoot the enemies first";
    }
    return "";
}

// The water is the road's fault whatever else happened; a player who never held did not shoot,
// and that is what to learn before anything about the boss.
LevelFeedback::LossCause LevelFeedback::CauseOfLoss() const {
    const auto cause = _car ? _car->Cause() : Car::CarPresenter::DeathCause::None;
    if (cause == Car::CarPresenter::DeathCause::Drowned) return LossCause::Water;
    if (!_heldDuringDrive) return LossCause::NoShots;
    if (cause == Car::CarPresenter::DeathCause::Struck) return LossCause::Club;
    return LossCause::WornDown;
}

void LevelFeedback::Awake() {
    Scene& scene = GetScene();
    Root* root = scene.FindFirst<Root>();
    _levelManager = LevelManager::Instance();
    if (!root || !root->StopReason().empty() || !_levelManager) return;
    _hud = scene.FindFirstIncludingInactive<InGameUI>();
    _tutorial = scene.FindFirstIncludingInactive<::Tutorial>();
    _wow = scene.FindFirstIncludingInactive<::Wow>();
    _pathDrawer = scene.FindFirst<Path::PathDrawer>();
    _car = scene.FindFirst<Car::CarPresenter>();
    _boss = scene.FindFirstIncludingInactive<Character::BossGiantPresenter>();
    _touchpad = scene.FindFirstIncludingInactive<Input::ImprovedTouchpad>();
    if (!_pathDrawer || !_car || !_boss) return;
    _active = true;
    _carMaxHealth = std::max(1, _car->Health());

    _levelManager->OnLevelLost.Subscribe(this, &LevelFeedback::OnLevelLost);
    _levelManager->OnLevelWin.Subscribe(this, &LevelFeedback::OnLevelWin);
    _levelManager->OnLateWin.Subscribe(this, &LevelFeedback::OnLateEnd);
    _levelManager->OnLateLost.Subscribe(this, &LevelFeedback::OnLateEnd);
    _pathDrawer->PathCreated.Subscribe(this, &LevelFeedback::OnPathCreated);
    _pathDrawer->PathCreationRejected.Subscribe(this, &LevelFeedback::OnStrokeRejected);
    _car->LastPointReached.Subscribe(this, &LevelFeedback::OnCarLastPointReached);
    _boss->Died.Subscribe(this, &LevelFeedback::OnBossDied);
    // The presenter's death, once per enemy: its health counter raises again at every later blow.
    // An ally's death is no kill, and the boss's is counted by its own handler above.
    scene.ForEach<Character::CharacterPresenter>(false, [this](Character::CharacterPresenter* c) {
        if (c == _boss.Get() || dynamic_cast<Character::AllyPresenter*>(c)) return;
        c->Died.Subscribe(this, 0, [this] { OnEnemyKilled(); });
    });
    // The allies' sights (enabled once seated) tell when an enemy is in the line of fire.
    scene.ForEach<Character::AllyPresenter>(true, [this](Character::AllyPresenter* a) {
        _allies.emplace_back(a);
        if (auto* sight = a->Object().GetComponent<Character::EnemyChecker>()) {
            sight->RaycastHit.Subscribe(this, &LevelFeedback::OnAllySight);
            _sights.emplace_back(sight);
        }
    });
    if (_strokeMessage) _strokeMessage->Object().SetActive(false);
    if (_bossHealthRegion) _bossHealthRegion->SetActive(false);
}

void LevelFeedback::OnDestroy() {
    if (_slowMotionLeft > 0) Time::SetSlowMotionFactor(1);
    if (!_active) return;
    if (_levelManager) {
        _levelManager->OnLevelLost.Unsubscribe(this, &LevelFeedback::OnLevelLost);
        _levelManager->OnLevelWin.Unsubscribe(this, &LevelFeedback::OnLevelWin);
        _levelManager->OnLateWin.Unsubscribe(this, &LevelFeedback::OnLateEnd);
        _levelManager->OnLateLost.Unsubscribe(this, &LevelFeedback::OnLateEnd);
    }
    if (_pathDrawer) {
        _pathDrawer->PathCreated.Unsubscribe(this, &LevelFeedback::OnPathCreated);
        _pathDrawer->PathCreationRejected.Unsubscribe(this, &LevelFeedback::OnStrokeRejected);
    }
    if (_car) _car->LastPointReached.Unsubscribe(this, &LevelFeedback::OnCarLastPointReached);
    if (_boss) _boss->Died.Unsubscribe(this, &LevelFeedback::OnBossDied);
    for (auto& sight : _sights)
        if (sight) sight->RaycastHit.Unsubscribe(this, &LevelFeedback::OnAllySight);
}

void LevelFeedback::OnAllySight(const RayHit& hit) {
    if (hit.object && hit.object->Layer() == static_cast<int>(Model::Layer::Enemy)) _enemyInLineAt = Time::GameTime();
}

void LevelFeedback::OnPathCreated(const std::vector<Vec3>& path) {
    _driving = true;
    _route = path;
    _routeLength.assign(path.size(), 0);
    // Running totals: segments of 3 and 4 give 0, 3, 7, so the last entry is the length of the
    // whole route.
    for (size_t i = 1; i < path.size(); ++i) _routeLength[i] = _routeLength[i - 1] + Distance(path[i - 1], path[i]);
    _routeSegment = 0;
    if (_hud) {
        _hud->SetStageBar(1, true);
        // The lower bound keeps the bar's range above zero for an empty route or one without
        // length.
        _hud->SetLinePBar(std::max(_routeLength.empty() ? 0 : _routeLength.back(), 1e-3f), RouteLeft());
    }
    if (_tutorial) _tutorial->ShowTutor(1);
}

void LevelFeedback::OnStrokeRejected(Reason reason) {
    if (!_strokeMessage) return;
    _strokeMessage->SetText(MessageFor(reason));
    _strokeMessage->Object().SetActive(true);
    // A further rejection while the message shows replaces the text and starts its time again.
    _messageLeft = _messageSeconds;
}

void LevelFeedback::OnCarLastPointReached() {
    // The car raises this event again at the level's exit after the boss is dead. Without this
    // check the stage bar would fall back from 3 to 2.
    if (_bossOut) return;
    _bossOut = true;
    _driving = false;
    if (_hud) {
        _hud->SetLinePBar(1, 0);
        _hud->SetStageBar(2, true);
    }
    if (_tutorial) _tutorial->ShowTutor(2);
}

void LevelFeedback::OnBossDied() {
    HideHints();  // nothing is left to shoot
    ++_killCount;
    if (_hud) _hud->SetStageBar(3, true);
    if (_wow) _wow->ShoveWow("obj");
    _slowMotionLeft = _slowMotionSeconds;
    Time::SetSlowMotionFactor(_slowMotionFactor);
}

void LevelFeedback::OnEnemyKilled() {
    ++_killCount;
    const double now = Time::GameTime();
    while (!_kills.empty() && now - _kills.front() > _multiKillSeconds) _kills.pop_front();
    // The list now holds the kills of the last _multiKillSeconds. With 1 second, kills at 10.0,
    // 10.4, 10.9 and 11.2 leave three at the end, as the first is 1.2 seconds old.
    _kills.push_back(now);
    if (!_wow) return;
    // Tests for equality, so praise comes as the count reaches 2 or 4, and a third or fifth kill
    // adds none.
    if (_kills.size() == 4)
        _wow->ShoveWow("big");
    else if (_kills.size() == 2)
        _wow->ShoveWow("small");
}

void LevelFeedback::OnLevelLost() {
    // A player who never held the finger has not learnt that the allies shoot only then: the hold
    // hint comes back at the next attempt's drive start.
    SettingsStore::Batch end(Engine::Current().Service<SettingsStore>());  // one write with the payout
    if (!_heldDuringDrive) Engine::Current().Service<SettingsStore>().DeleteKey(::Tutorial::kHoldLearnedKey);
    if (_lostCause) _lostCause->SetText(MessageFor(CauseOfLoss()));
    HideHints();
    PayCoins(false);
}

void LevelFeedback::OnLevelWin() {
    HideHints();
    PayCoins(true);
}

void LevelFeedback::HideHints() {
    _ended = true;
    if (!_tutorial) return;
    _tutorial->ShowHoldHint(false);
    _tutorial->ShowDragHint(0);
}

// Once per level: a loss after a win (or a second win) pays nothing more. The payout is one write
// of the balance, so a crash either lands it whole or leaves the play unpaid, never half or twice.
void LevelFeedback::PayCoins(bool won) {
    if (_paid) return;
    _paid = true;
    const auto* economy = Model::RequireConfig<Model::Economy::EconomyConfigData>();
    if (!economy) return;
    _coinsEarned = economy->Payout(_killCount, won);
    CoinWallet::UseMoney(_coinsEarned);
    const std::string by = EarnedBy(_killCount, economy->coinsPerKill, won ? economy->winBonus : 0);
    if (_winEarnedBy) _winEarnedBy->SetText(by);
    if (_lostEarnedBy) _lostEarnedBy->SetText(by);
}

std::string LevelFeedback::EarnedBy(int kills, int coinsPerKill, int winBonus) {
    std::string s = std::to_string(kills) + (kills == 1 ? " kill x " : " kills x ") + std::to_string(coinsPerKill);
    if (winBonus > 0) s += " + win bonus " + std::to_string(winBonus);
    return s;
}

// Starts the count-up in Update, which ignores values below 0; the balance is not touched here.
void LevelFeedback::OnLateEnd() { _countUp = 0; }

// The route still ahead of the car: its distance to the next point plus the rest of the polyline.
float LevelFeedback::RouteLeft() const {
    // Fewer than two points make no segment, and the code below reads _route[best + 1].
    if (_route.size() < 2 || !_car) return 0;
    const Vec3 at = _car->GetTransform().Position();
    // The car moves forward along the route; the nearest of the next few segments is where it is.
    size_t best = _routeSegment;
    float bestDistance = 1e30f;
    // Looks at no more than six segments from the last one found and never behind it, so a road
    // that passes close to itself is not matched to a distant part and progress does not jump
    // back.
    for (size_t i = _routeSegment; i + 1 < _route.size() && i < _routeSegment + 6; ++i) {
        const Vec3 a = _route[i], b = _route[i + 1];
        const Vec3 ab = b - a;
        const float len2 = Dot(ab, ab);
        // The car's position projected on the segment, as a fraction of it. On a segment 10 long,
        // a car 4 along and 3 aside gives 0.4 and a distance of 3. Two equal points have no
        // direction and give 0.
        const float f = len2 > 0 ? std::clamp(Dot(at - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = Distance(at, a + ab * f);
        // On a tie, as at a shared corner, the earlier segment stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    _routeSegment = best;
    const Vec3 a = _route[best], b = _route[best + 1];
    const Vec3 ab = b - a;
    const float len2 = Dot(ab, ab);
    const float f = len2 > 0 ? std::clamp(Dot(at - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    // With totals 0, 3, 7 and the car halfway along the second segment, 7 - (3 + 4 * 0.5) = 2 is
    // left.
    return _routeLength.back() - (_routeLength[best] + (_routeLength[best + 1] - _routeLength[best]) * f);
}

void LevelFeedback::Update() {
    if (!_active) return;
    const float real = Time::UnscaledDeltaTime();
    if (_countUp >= 0) {
        _countUp += real;
        const float f = _countUpSeconds > 0 ? std::min(1.0f, _countUp / _countUpSeconds) : 1.0f;
        const std::string text = "+" + std::to_string(static_cast<int>(static_cast<float>(_coinsEarned) * f + 0.5f));
        if (_winCoins) _winCoins->SetText(text);
        if (_lostCoins) _lostCoins->SetText(text);
        if (f >= 1) {
            _countUp = -1;
            // The total takes the coins when the count has brought them, not before.
            if (_hud) _hud->Set();
        }
    }
    if (_messageLeft > 0) {
        _messageLeft -= real;
        // A quick flash on arrival, then steady.
        const float shown = _messageSeconds - _messageLeft;
        const bool on = shown > 0.6f || static_cast<int>(shown / 0.12f) % 2 == 0;
        if (_strokeMessage) {
            _strokeMessage->color = on ? Color4{1.0f, 0.9f, 0.3f, 1} : Color4{1, 1, 1, 1};
            if (_messageLeft <= 0) _strokeMessage->Object().SetActive(false);
        }
    }
    if (_slowMotionLeft > 0 && Time::PauseFactor() > 0) {
        _slowMotionLeft -= real;
        if (_slowMotionLeft <= 0) Time::SetSlowMotionFactor(1);
    }
    const bool holding = _touchpad && _touchpad->PointerHolding();
    if ((_driving || _bossOut) && holding) {
        _heldSeconds += Time::DeltaTime();
        if (_heldSeconds >= kHeldSeconds) _heldDuringDrive = true;
    }
    UpdateHints(holding);
    if (_driving && _hud && !_routeLength.empty()) _hud->SetLinePBar(std::max(_routeLength.back(), 1e-3f), RouteLeft());
    if (_carHealthFill)
        _carHealthFill->SetFillAmount(std::clamp(static_cast<float>(_car->Health()) / _carMaxHealth, 0.0f, 1.0f));
    if (_bossOut && _bossHealthRegion && _boss) {
        auto* h = _boss->GetHealthSystem();
        const bool alive = h && !h->Dead() && _boss->Object().ActiveSelf();
        _bossHealthRegion->SetActive(alive);
        if (alive && _bossHealthFill)
            _bossHealthFill->SetFillAmount(
                std::clamp(static_cast<float>(h->Health()) / std::max(1, h->MaxHealth()), 0.0f, 1.0f));
    }
}

}  // namespace Quillway

namespace Quillway {

void LevelFeedback::UpdateHints(bool holding) {
    if (!_tutorial || _ended || !(_driving || _bossOut)) return;
    const float dt = Time::DeltaTime();
    _holdStreak = holding ? _holdStreak + dt : 0;
    _sinceHeld = holding ? 0 : _sinceHeld + dt;
    if (_bossOut) {
        _fightSeconds += dt;
        _heldInFight = _heldInFight || holding;
    }
    if (_holdStreak >= kHeldSeconds) {
        _tutorial->SetHoldLearned();
        _tutorial->ShowHoldHint(false);
    } else if (!holding && !_tutorial->HoldHintShown()) {
        // The drive's start: once per attempt, until learnt. The finger still down from drawing
        // counts as no finger once it lifts before it has held for long.
        bool show = _driving && !_startPrompted && !_tutorial->HoldLearned();
        _startPrompted = _startPrompted || _driving;
        show = show || (_sinceHeld >= kEnemyInLineSeconds && Time::GameTime() - _enemyInLineAt < 0.25);
        if (_bossOut && !_heldInFight && !_fightPrompted && _fightSeconds >= kFightHoldSeconds) {
            _fightPrompted = true;
            show = true;
        }
        if (show) _tutorial->ShowHoldHint(true);
    }

    // The guns turn with the finger only in the fight; hysteresis keeps the arrow from flickering.
    const bool bossAlive = _bossOut && _boss && _boss->Object().ActiveSelf() && _boss->GetHealthSystem() &&
                           !_boss->GetHealthSystem()->Dead();
    const float off = bossAlive ? BossOffAim() : 0;
    const int side = _tutorial->DragHintSide();
    if (std::abs(off) > kDragHintDegrees)
        _tutorial->ShowDragHint(off > 0 ? 1 : -1);
    else if (side != 0 && std::abs(off) < kDragHintDegrees * 0.6f)
        _tutorial->ShowDragHint(0);
}

float LevelFeedback::BossOffAim() const {
    const Vec3 boss = _boss->GetTransform().Position();
    float sum = 0;
    int seated = 0;
    for (const auto& ally : _allies) {
        if (!ally || !ally->IsPickUpped() || !ally->Object().ActiveInHierarchy()) continue;
        const Transform& t = ally->GetTransform();
        const Vec3 aim = t.Forward(), to = boss - t.Position();
        if (to.x * to.x + to.z * to.z < 1e-6f) continue;
        // Positive when the boss is clockwise from the aim, seen from above: to the right.
        const float angle = std::atan2(aim.z * to.x - aim.x * to.z, aim.x * to.x + aim.z * to.z);
        sum += angle;
        ++seated;
    }
    return seated ? sum / static_cast<float>(seated) * 57.2957795f : 0;
}

}  // namespace Quillway
