#pragma once
#include "character/enemy_state_controller.h"
#include "model/character/boss_config_data.h"
#include "model/character/runner_config_data.h"
#include "model/character/shooter_config_data.h"
#include "pluggable_ai/decision.h"

// The range decisions of the runner, the shooter and the boss: one question, keyed on a radius
// of the character's record. Each character's decision is a name for one instance (registered in
// character_ai_registry.cpp).
namespace Quillway::Character::PluggableAI {

// True when the straight-line distance from the controller's Eyes to its TargetCar is at most
// the record's `Radius` (equal counts as in range). False before the controller's Init.
template <class C, auto Radius>
class CarInRange : public ::Quillway::PluggableAI::Decision<C> {
public:
    bool Decide(C& c) override {
        const auto* data = c.Data();
        return data && c.IsCarWithin(data->*Radius);
    }
};

// Sight turns the character to face the car; run range sends it after the car.
using RunnerIsCarInSightRange =
    CarInRange<EnemyRunnerStateController, &Model::Character::RunnerConfigData::detectingRadius>;
using RunnerIsCarInRunRange =
    CarInRange<EnemyRunnerStateController, &Model::Character::RunnerConfigData::moveTowardsRadius>;

using ShooterIsCarInSightRange =
    CarInRange<EnemyShooterStateController, &Model::Character::ShooterConfigData::detectingRadius>;
using ShooterIsCarInShootRange =
    CarInRange<EnemyShooterStateController, &Model::Character::ShooterConfigData::shootRadius>;

using BossGiantIsCarInSightRange =
    CarInRange<BossGiantStateController, &Model::Character::BossConfigData::detectingRadius>;
using BossGiantIsCarInRunRange =
    CarInRange<BossGiantStateController, &Model::Character::BossConfigData::runToCarRadius>;
// Within reach of the club.
using BossGiantInAttackRange = CarInRange<BossGiantStateController, &Model::Character::BossConfigData::attackRadius>;

}  // namespace Quillway::Character::PluggableAI
