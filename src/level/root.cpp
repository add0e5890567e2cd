/*
 * Runs the level from start to end. Init collects the participants, refuses the level through Stop
 * if a required one is missing, and otherwise sets up camera, car and characters with their AI
 * paused. From then on events drive it: a drawn path starts the drive and the AI, the car's
 * arrival brings in the boss, the boss's death sends the car to the exit, and the second arrival
 * wins; the car's destruction loses. Init must succeed before OnEnable, which subscribes only when
 * _ready is set.
 */
#include "level/root.h"

#include "camera/camera_finish_point.h"
#include "camera/camera_presenter.h"
#include "car/car_finish_point.h"
#include "car/car_level_exit_point.h"
#include "car/car_presenter.h"
#include "car/trunk_target_point.h"
#include "character/ally_mark.h"
#include "character/ally_presenter.h"
#include "character/body_targer.h"
#include "character/boss_giant_presenter.h"
#include "character/enemy_runner_presenter.h"
#include "character/enemy_shooter_presenter.h"
#include "core/level_complete_vfx.h"
#include "flow/level_manager.h"
#include "input/improved_touchpad.h"
#include "level/boss_barrier_close_point.h"
#include "level/level_exit_barrier.h"
#include "model/car/car_config_data.h"
#include "model/character/character_config_data.h"
#include "model/economy/upgrades.h"
#include "model/require_config.h"
#include "model/tutorial/tutorial_config_data.h"
#include "path/path_drawer.h"
#include "path/segment_point.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/scene/camera.h"
#include "tutorial/pencil_path_drawer.h"

namespace Quillway {

using namespace Platform;
using Model::RequireConfig;

QW_REGISTER_BEHAVIOUR(Root, "Quillway.Root");

void Root::Describe(TypeBuilder<Root>& t) { t.Field("touchpad", &Root::touchpad); }

namespace {
template <class T>
std::vector<Ref<T>> Refs(const std::vector<T*>& all) {
    // Kept as Ref rather than plain pointers, so that the loops below can test whether a
    // participant still exists.
    return {all.begin(), all.end()};
}
template <class T>
Transform* TargetOf(T* marker) {
    // A marker that is missing and one without its target point both give null, so a single check
    // covers the two cases.
    return marker ? marker->TargetPoint() : nullptr;
}
}  // namespace

// The reason is also what LevelFeedback reads to stay idle. The time scale is global, and nothing
// in this class sets it back.
void Root::Stop(const std::string& what) {
    _stopReason = "Level '" + GetScene().Name() + "' cannot start: " + what;
    Log::Error(_stopReason);
    Time::SetTimeScale(0);
}

void Root::Init() {
    // 1. The level's timers.
    _timers = std::make_unique<Timers>();
    Transform* bodyTarget = nullptr;
    Transform* trunkTarget = nullptr;
    // Leaving here keeps _ready false, so OnEnable subscribes to nothing. The steps below use the
    // participants without checks and rely on this return.
    if (!FindParticipants(bodyTarget, trunkTarget)) return;
    SetupCamera(trunkTarget);
    // Must come before the characters: it fills _characterData, including the upgrades, from which
    // they are initialised.
    SetupCar();
    SetupCharactersPresenters(bodyTarget);
    // 12. The tutorial pencil runs on the root's timers.
    _pencilPathDrawer->Init(*RequireConfig<Model::Tutorial::TutorialConfigData>(), *_timers);
    _ready = true;
}

// Steps 2 to 8 of start-up, and the check that the level holds what the script relies on.
bool Root::FindParticipants(Transform*& bodyTarget, Transform*& trunkTarget) {
    Scene& scene = GetScene();
    // Collects everything that is missing instead of stopping at the first, so one message names
    // it all.
    std::vector<std::string> missing;
    // 2-3. The car and its two target points.
    _carPresenter = scene.FindFirst<Car::CarPresenter>();
    // Without a car only the car is reported, not the two target points that would sit on it.
    if (_carPresenter) {
        bodyTarget = TargetOf(_carPresenter->Object().GetComponent<Character::BodyTarger>());
        trunkTarget = TargetOf(_carPresenter->Object().GetComponent<Car::TrunkTargetPoint>());
        if (!bodyTarget) missing.push_back("a BodyTarger with its target point on the car");
        if (!trunkTarget) missing.push_back("a TrunkTargetPoint with its target point on the car");
    } else {
        missing.push_back("an active CarPresenter (the car)");
    }
    // 4-5. Touch pad, path drawer, pencil.
    touchpad = scene.FindFirstIncludingInactive<Input::ImprovedTouchpad>();
    _pathDrawer = scene.FindFirst<Path::PathDrawer>();
    _pencilPathDrawer = scene.FindFirst<Tutorial::PencilPathDrawer>();
    if (!touchpad) missing.push_back("an ImprovedTouchpad on the canvas");
    if (!_pathDrawer) missing.push_back("an active PathDrawer");
    if (!_pencilPathDrawer) missing.push_back("an active PencilPathDrawer (the tutorial pencil)");
    // 6-8.
    InitCamera();
    // Together with InitCamera above, these calls fill the members that the checks below read.
    InitCharactersInstances();
    InitLocationHelpers();
    if (!_cameraPresenter) missing.push_back("an active CameraPresenter");
    if (!_camera) missing.push_back("a main Camera");
    if (!_carFinishPointToAlign) missing.push_back("an active CarFinishPoint with its target point");
    if (!_cameraFinishAlignmentPoint) missing.push_back("an active CameraFinishPoint with its target point");
    if (!_carLevelExitPoint) missing.push_back("an active CarLevelExitPoint with its target point");
    if (!_bossBarrierClosePoint) missing.push_back("an active BossBarrierClosePoint");
    if (!_bossGiantPresenter) missing.push_back("an active BossGiantPresenter (the boss)");
    if (!LevelManager::Instance()) missing.push_back("a LevelManager");
    // The second text is only a flag, filled when the asset was not found. The economy asset is
    // not listed, because SetupCar can do without it.
    const char* configs[][2] = {
        {"Quillway.Model.Car.CarConfigDataSO", RequireConfig<Model::Car::CarConfigData>() ? "" : "x"},
        {"Quillway.Model.Character.CharacterConfigDataSO",
         RequireConfig<Model::Character::CharacterConfigData>() ? "" : "x"},
        {"Quillway.Model.Tutorial.TutorialConfigDataSO",
         RequireConfig<Model::Tutorial::TutorialConfigData>() ? "" : "x"},
    };
    for (auto& c : configs)
        if (*c[1]) missing.push_back(std::string("a ") + c[0] + " asset in content/Config");
    if (missing.empty()) return true;
    std::string what = "the scene has no ";
    // Three missing things read "the scene has no A, no B and no C."
    for (size_t i = 0; i < missing.size(); ++i)
        what += (i ? (i + 1 == missing.size() ? " and no " : ", no ") : "") + missing[i];
    Stop(what + ".");
    return false;
}

void Root::InitCamera() {
    // The names are qualified in full because Camera is both a namespace of the game and a class
    // of the platform.
    _cameraPresenter = GetScene().FindFirst<Quillway::Camera::CameraPresenter>();
    _camera = Platform::Camera::Main(GetScene());
}

void Root::InitCharactersInstances() {
    Scene& scene = GetScene();
    _allyPresenters = Refs(scene.FindAll<Character::AllyPresenter>());
    _runnerPresenters = Refs(scene.FindAll<Character::EnemyRunnerPresenter>());
    _shooterPresenters = Refs(scene.FindAll<Character::EnemyShooterPresenter>());
    // Only an active boss is found, so the scene must hold it switched on;
    // SetupCharactersPresenters switches it off after its set-up.
    _bossGiantPresenter = scene.FindFirst<Character::BossGiantPresenter>();
}

void Root::InitLocationHelpers() {
    Scene& scene = GetScene();
    _carFinishPointToAlign = TargetOf(scene.FindFirst<Car::CarFinishPoint>());
    _cameraFinishAlignmentPoint = TargetOf(scene.FindFirst<Quillway::Camera::CameraFinishPoint>());
    _carLevelExitPoint = TargetOf(scene.FindFirst<Car::CarLevelExitPoint>());
    // The lists of segment points, barriers, marks and effects may be empty: they are not checked
    // as missing, and the loops over them then do nothing.
    _segmentPoints = Refs(scene.FindAll<Path::SegmentPoint>());
    _levelExitBarriers = Refs(scene.FindAll<LevelExitBarrier>());
    _bossBarrierClosePoint = scene.FindFirst<BossBarrierClosePoint>();
    _allyMarks = Refs(scene.FindAll<Character::AllyMark>());
    // Includes inactive objects, as these effects can stay off until OnBossDeath switches them on.
    _levelCompleteVFXes = Refs(scene.FindAll<LevelCompleteVFX>(true));
}

void Root::SetupCamera(Transform* trunkTarget) {
    _cameraPresenter->Init(touchpad.Get(), trunkTarget, _camera.Get(), _cameraFinishAlignmentPoint.Get());
}

void Root::SetupCar() {
    // Both are copies, because the upgrades are written into them; the configuration keeps its
    // plain figures.
    _carData = *RequireConfig<Model::Car::CarConfigData>();
    _characterData = *RequireConfig<Model::Character::CharacterConfigData>();
    // A level without the economy asset plays with the figures as configured.
    if (auto* economy = RequireConfig<Model::Economy::EconomyConfigData>())
        Model::Economy::Upgrades::ApplyTo(*economy, _carData, _characterData.ally);
    _carPresenter->Init(_carData);
}

void Root::SetupCharactersPresenters(Transform* bodyTarget) {
    const auto& characters = _characterData;
    Transform* carTransform = &_carPresenter->GetTransform();
    Transform* bossTransform = _bossGiantPresenter ? &_bossGiantPresenter->GetTransform() : nullptr;
    for (auto& ally : _allyPresenters) {
        // Allies and shooters are given the target point on the car's body, runners and the boss
        // the car's own transform.
        ally->Init(characters.ally, bodyTarget, touchpad.Get(), bossTransform);
        // Each character is initialised first and then held still until the road is drawn.
        ally->PauseAI();
    }
    for (auto& runner : _runnerPresenters) {
        runner->Init(characters.enemy.runner, carTransform);
        runner->PauseAI();
    }
    for (auto& shooter : _shooterPresenters) {
        shooter->Init(characters.enemy.shooter, bodyTarget);
        shooter->PauseAI();
    }
    if (_bossGiantPresenter) {
        _bossGiantPresenter->Init(characters.enemy.giantBoss, carTransform);
        _bossGiantPresenter->PauseAI();
        // Switched off last, after Init and PauseAI; it comes back when the car reaches the end of
        // its road.
        _bossGiantPresenter->Object().SetActive(false);
    }
}

void Root::OnEnable() {
    // The second flag keeps repeated enabling from subscribing twice, which would run each handler
    // twice for one event.
    if (!_ready || _subscribed) return;
    _subscribed = true;
    _pathDrawer->PathCreated.Subscribe(this, &Root::OnPathCreated);
    _carPresenter->LastPointReached.Subscribe(this, &Root::OnCarLastPointReached);
    _bossGiantPresenter->Died.Subscribe(this, &Root::OnBossDeath);
    _carPresenter->CarDestroyed.Subscribe(this, &Root::OnCarDestroyed);
    _bossBarrierClosePoint->BossEntered.Subscribe(this, &Root::OnBossEnteredBarrierClosePoint);
}

void Root::OnDisable() {
    if (!_subscribed) return;
    _subscribed = false;
    // Participants can be gone before the root is disabled, as when a scene is torn down, so each
    // is checked.
    if (_pathDrawer) _pathDrawer->PathCreated.Unsubscribe(this, &Root::OnPathCreated);
    if (_carPresenter) _carPresenter->LastPointReached.Unsubscribe(this, &Root::OnCarLastPointReached);
    if (_bossGiantPresenter) _bossGiantPresenter->Died.Unsubscribe(this, &Root::OnBossDeath);
    if (_carPresenter) _carPresenter->CarDestroyed.Unsubscribe(this, &Root::OnCarDestroyed);
    if (_bossBarrierClosePoint)
        _bossBarrierClosePoint->BossEntered.Unsubscribe(this, &Root::OnBossEnteredBarrierClosePoint);
}

void Root::Update() {
    // Uses scaled time, so the timers stand still while the time scale is 0. Before Init there are
    // none.
    if (_timers) _timers->UpdateLocal(Time::DeltaTime());
}

void Root::OnPathCreated(const std::vector<Vec3>& path) {
    _carPresenter->MoveTowardsPath(std::vector<Vec3>(path.begin(), path.end()),
                                   RequireConfig<Model::Car::CarConfigData>()->speedMax);
    // The camera only knows "next": this call and the one at the end of the road must each happen
    // once and in this order.
    _cameraPresenter->SwitchToNextState();
    HidePathCreationHelperObjects();
    // Allies hear about the road before their AI resumes below.
    for (auto& ally : _allyPresenters)
        if (ally) ally->OnCarPathCreated();
    ActivateCharactersAI();
}

void Root::HidePathCreationHelperObjects() {
    for (auto& p : _segmentPoints)
        if (p) p->Object().SetActive(false);
    for (auto& m : _allyMarks)
        if (m) m->Object().SetActive(false);
}

// The boss is left out: it is still inactive and is released in OnCarLastPointReached.
void Root::ActivateCharactersAI() {
    for (auto& ally : _allyPresenters)
        if (ally) ally->UnpauseAI();
    for (auto& runner : _runnerPresenters)
        if (runner) runner->UnpauseAI();
    for (auto& shooter : _shooterPresenters)
        if (shooter) shooter->UnpauseAI();
}

void Root::OnCarLastPointReached() {
    // The car raises this event at the end of the drawn road and again at the exit. The boss
    // appears only after the first arrival, so a dead boss marks the second one, which wins the
    // level.
    if (_bossDead) {
        if (LevelManager* m = LevelManager::Instance()) m->LevelWin();
        return;
    }
    // Made kinematic before it is aligned, so that physical forces no longer push the car off the
    // finish point.
    _carPresenter->MakeKinematic();
    _carPresenter->AlignToPoint(_carFinishPointToAlign.Get());
    _cameraPresenter->SwitchToNextState();
    for (auto& ally : _allyPresenters)
        if (ally) ally->OnCarEndPointReached();
    // Activated before its AI is released, since SetupCharactersPresenters left it both inactive
    // and paused.
    _bossGiantPresenter->Object().SetActive(true);
    _bossGiantPresenter->UnpauseAI();
    for (auto& b : _levelExitBarriers)
        if (b) b->Open();
}

void Root::OnBossDeath() {
    // Set before the car is sent off, so that its next arrival is taken as the win even if it
    // comes at once.
    _bossDead = true;
    // A path of one point, the exit itself, driven at its own speed limit.
    _carPresenter->MoveTowardsPath({_carLevelExitPoint->Position()},
                                   RequireConfig<Model::Car::CarConfigData>()->speedMaxToLevelExitPoint);
    for (auto& b : _levelExitBarriers)
        if (b) b->Open();
    if (touchpad) touchpad->Object().SetActive(false);
    for (auto& ally : _allyPresenters)
        if (ally) ally->OnBossDeath();
    for (auto& v : _levelCompleteVFXes)
        if (v) v->Object().SetActive(true);
}

void Root::OnCarDestroyed() {
    // Looked up at the moment of use; without a manager the loss goes unreported.
    if (LevelManager* m = LevelManager::Instance()) m->LevelLost();
}

void Root::OnBossEnteredBarrierClosePoint() {
    for (auto& b : _levelExitBarriers)
        if (b) b->Close();
}

}  // namespace Quillway
