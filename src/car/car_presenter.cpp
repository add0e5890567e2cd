#include "car/car_presenter.h"

#include <algorithm>

#include "car/car_engine.h"
#include "car/car_trunk.h"
#include "car/car_trunk_place_points.h"
#include "car/i_pickupable.h"
#include "combat/damager.h"
#include "combat/health_system.h"
#include "model/game_sounds.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"

namespace Quillway::Car {

QW_REGISTER_BEHAVIOUR(CarPresenter, "Quillway.Car.CarPresenter");

// Defined here because the unique_ptr members need the complete types of the parts to delete them.
CarPresenter::CarPresenter() = default;
CarPresenter::~CarPresenter() = default;

void CarPresenter::Awake() {
    _physicsBody = GetComponent<Platform::RigidBody>();
    _placePoints = GetComponent<CarTrunkPlacePoints>();
}

void CarPresenter::Init(const Model::Car::CarConfigData& data) {
    _data = data;
    _engine = std::make_unique<CarEngine>(_physicsBody, data);
    // The trunk gets the car's own colliders so that it can switch off collisions between them and
    // a seated passenger.
    _trunk = std::make_unique<CarTrunk>(_placePoints, Object().GetComponents<Platform::Collider>());
    _damager = std::make_unique<Character::Damager>(data.knockDamage);
    _heathSystem = std::make_unique<Character::HealthSystem>(data.health);
    SetupLayerMask(data.damageLayers);
    // The enable step at scene load found no engine, so the subscriptions are made now.
    OnEnable();
}

void CarPresenter::SetupLayerMask(const std::vector<int>& layers) {
    for (int n : layers) _damageableMask.Set(n);
}

void CarPresenter::OnEnable() {
    // At scene load this runs before Init and has nothing to subscribe to.
    if (!_engine || !_heathSystem) return;
    _engine->LastPointReached.Subscribe(this, &CarPresenter::OnPathLastPointReached);
    _engine->AlignedToFinishPoint.Subscribe(this, &CarPresenter::OnAlignedToFinishPoint);
    _heathSystem->Died().Subscribe(this, &CarPresenter::OnCarDeath);
    // Never removed, so made once: a second subscription would count a passenger's hit twice.
    if (!_trunkDamageSubscribed) {
        _trunk->PassengerDamaged().Subscribe(_heathSystem.get(), &Character::HealthSystem::TakeDamage);
        _trunkDamageSubscribed = true;
    }
}

// The trunk's link to the health counter is left in place, so a passenger's damage still reaches
// the counter while the presenter is disabled.
void CarPresenter::OnDisable() {
    if (!_engine || !_heathSystem) return;
    _engine->LastPointReached.Unsubscribe(this, &CarPresenter::OnPathLastPointReached);
    _engine->AlignedToFinishPoint.Unsubscribe(this, &CarPresenter::OnAlignedToFinishPoint);
    _heathSystem->Died().Unsubscribe(this, &CarPresenter::OnCarDeath);
}

// Before Init the car counts as not dead, although Health() gives 0.
bool CarPresenter::Dead() const { return _heathSystem && _heathSystem->Dead(); }
int CarPresenter::Health() const { return _heathSystem ? _heathSystem->Health() : 0; }

void CarPresenter::MoveTowardsPath(std::vector<Vec3> pathPoints, float speed) {
    if (!_engine || Dead()) return;
    // Without this, an earlier drive would go on and two tasks would move the same body.
    StopAllTasks();
    StartTask(_engine->MoveTowardsPathRoutine(std::move(pathPoints), speed));
}

void CarPresenter::AlignToPoint(Platform::Transform* point) {
    if (_engine) StartTask(_engine->AlignToPointRoutine(point));
}

void CarPresenter::MakeKinematic() {
    if (_physicsBody) _physicsBody->SetKinematic(true);
}

void CarPresenter::TakeDamage(int damage) {
    if (!Dead()) Platform::Audio::PlayAt(Model::GameSounds::kHitCar, GetTransform().Position());
    if (_heathSystem) _heathSystem->TakeDamage(damage);
}

void CarPresenter::Kill() {
    if (!Dead()) _cause = DeathCause::Struck;
    if (_heathSystem) _heathSystem->Kill();
}

void CarPresenter::OnContactBegin(const Platform::Collision& collision) {
    // Contacts before Init are dropped here; the damager is made in the same call as the trunk, so
    // this check covers it too.
    if (!_trunk || !collision.collider) return;
    // Pick-up first, for every contact; then the contact damage.
    _trunk->AddPassengerToFreePlace(collision.collider->Object().GetComponent<IPickupable>());
    if (collision.object && _damageableMask.Contains(collision.object->Layer()))
        _damager->Damage(collision.collider->Object().GetComponent<Character::IDamageable>());
}

void CarPresenter::OnTriggerEnter(Platform::Collider& other) {
    if (other.Object().Name() != "BottomDeathTrigger") return;
    Platform::Audio::PlayAt(Model::GameSounds::kCarSinking, GetTransform().Position());
    _sinking = true;
    StopAllTasks();
    StartTask(TimerToDeath());
}

Platform::FrameTask CarPresenter::TimerToDeath() {
    co_await Platform::WaitSeconds{_data.timeToDeathInLake};
    Kill();
}

void CarPresenter::Update() {
    Platform::Audio* audio = Platform::Audio::Find();
    const float dt = Platform::Time::DeltaTime();
    if (!audio || dt <= 0) return;
    const Vec3 position = GetTransform().Position();
    // Physics moves the car in fixed steps, so the frame's own speed flickers: it is smoothed.
    const float frameSpeed = _moved ? Distance(position, _lastPosition) / dt : 0;
    _speed += (frameSpeed - _speed) * std::min(1.0f, dt / 0.3f);
    _lastPosition = position;
    _moved = true;
    if (!audio->GetMixer().IsPlaying(_engineVoice)) {
        Platform::VoiceParams p;
        p.positional = true;
        p.position = position;
        p.fadeIn = 0.3f;
        _engineVoice = audio->Start(Model::GameSounds::kCarEngine, p);
    }
    const float ratio = std::clamp(_speed / std::max(1.0f, _data.speedMax), 0.0f, 1.5f);
    audio->GetMixer().SetPosition(_engineVoice, position);
    audio->GetMixer().SetPitch(_engineVoice, 0.7f + 0.6f * ratio);
    audio->GetMixer().SetVolume(_engineVoice, 0.45f + 0.55f * std::min(ratio, 1.0f));
}

void CarPresenter::OnDestroy() { Platform::Audio::StopVoice(_engineVoice, 0.1f); }

void CarPresenter::OnPathLastPointReached() { LastPointReached.Raise(); }

void CarPresenter::OnAlignedToFinishPoint() { AlignedToFinishPoint.Raise(); }

void CarPresenter::OnCarDeath() {
    // Once in the water the car is lost to it, whatever gives the last blow.
    if (_sinking)
        _cause = DeathCause::Drowned;
    else if (_cause == DeathCause::None)
        _cause = DeathCause::WornDown;
    Platform::Audio::StopVoice(_engineVoice, 0.4f);
    _engineVoice = 0;
    SetEnabled(false);
    // Disabling an inactive presenter runs no disable step; the reaction must still be once.
    OnDisable();
    StopAllTasks();
    if (Platform::SceneObject* vfx = deathVFXRoot.Get()) vfx->SetActive(true);
    _trunk->SetPickupableState(false);
    _trunk->LosePassengers();
    MakeKinematic();
    CarDestroyed.Raise();
}

}  // namespace Quillway::Car
