#pragma once
#include <memory>
#include <vector>

#include "combat/i_damageable.h"
#include "model/car/car_config_data.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/core/state_hash.h"
#include "platform/math/layer_bits.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {
class RigidBody;
}

namespace Quillway::Character {
class Damager;
class HealthSystem;
}  // namespace Quillway::Character

namespace Quillway::Car {

class CarEngine;
class CarTrunk;
class CarTrunkPlacePoints;

// The car's facade for the level: assembles the engine, the trunk, a health counter and a
// contact damager in Init, runs the engine's motions as tasks on its own object, seats the allies
// it touches and hurts what it hits, watches for the water's "BottomDeathTrigger", and reports
// the end of a path, the end of an alignment and its destruction. Bullets, runners, the boss and
// barrels hurt it through IDamageable.
//
// The car dies once: its death handling disables the presenter (dropping the Died subscription)
// and closes the trunk. Contacts keep arriving afterwards, with the trunk closed.
class CarPresenter : public Platform::Behaviour, public Character::IDamageable, public Platform::IHashedState {
public:
    CarPresenter();
    ~CarPresenter() override;

    // Called once by the level root after the creation and enable steps.
    void Init(const Model::Car::CarConfigData& data);
    // Nothing once dead; otherwise stops every task of the car (a drive, an alignment, the
    // drowning timer) and drives through the points.
    void MoveTowardsPath(std::vector<Vec3> pathPoints, float speed);
    // Starts an alignment; stops nothing and ignores the car's health.
    void AlignToPoint(Platform::Transform* point);
    void MakeKinematic();

    void TakeDamage(int damage) override;
    void Kill() override;

    Platform::Event<> LastPointReached;
    Platform::Event<> AlignedToFinishPoint;
    Platform::Event<> CarDestroyed;

    Platform::Ref<Platform::SceneObject> deathVFXRoot;  // authored, inactive until the car dies

    bool Dead() const;
    int Health() const;
    // How the car died, for the lost panel: a blow that kills outright (the boss's club), the
    // water, or its health worn down by hits. None while it lives.
    enum class DeathCause { None, Struck, Drowned, WornDown };
    DeathCause Cause() const { return _cause; }
    // Health, for the state hash and the inspector.
    void HashState(Platform::StateHasher& hasher) const override { hasher.Int(Health()); }
    std::string StateSummary() const override { return "health " + std::to_string(Health()); }
    CarTrunk* Trunk() const { return _trunk.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The engine's sound: pitch and volume follow the speed the car moved at.
    void Update() override;
    void OnDestroy() override;
    void OnContactBegin(const Platform::Collision& collision) override;
    void OnTriggerEnter(Platform::Collider& other) override;

    static void Describe(Platform::TypeBuilder<CarPresenter>& t) {
        t.Field("deathVFXRoot", &CarPresenter::deathVFXRoot);
    }

private:
    void SetupLayerMask(const std::vector<int>& layers);
    void OnPathLastPointReached();
    void OnAlignedToFinishPoint();
    void OnCarDeath();
    Platform::FrameTask TimerToDeath();

    std::unique_ptr<CarEngine> _engine;
    std::unique_ptr<CarTrunk> _trunk;
    CarTrunkPlacePoints* _placePoints = nullptr;
    Platform::RigidBody* _physicsBody = nullptr;
    std::unique_ptr<Character::Damager> _damager;
    LayerBits _damageableMask;
    std::unique_ptr<Character::HealthSystem> _heathSystem;
    Model::Car::CarConfigData _data;
    bool _trunkDamageSubscribed = false;
    unsigned _engineVoice = 0;
    Vec3 _lastPosition{};
    float _speed = 0;  // smoothed, units per second
    bool _moved = false;
    bool _sinking = false;
    DeathCause _cause = DeathCause::None;
};

}  // namespace Quillway::Car
