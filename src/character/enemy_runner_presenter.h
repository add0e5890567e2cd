#pragma once
#include <memory>
#include <span>

#include "character/character_presenter.h"
#include "combat/damager.h"
#include "platform/content/reflect.h"
#include "platform/core/ref.h"
#include "platform/math/layer_bits.h"

namespace Quillway::Model::Character {
class RunnerConfigData;
}
namespace Quillway::Character::PluggableAI {
class IEnemyRunnerStateController;
}

namespace Quillway::Character {

// The enemy runner's facade. It waits paused until the level releases its AI, which then turns
// it to the car and runs it at the car. Every unfriendly damageable body it touches is hurt once
// in the runner's life, by the record's damage: ramming the car again and again hurts it once.
// It dies like every character (decal, death effect, removal).
class EnemyRunnerPresenter : public CharacterPresenter {
public:
    // `carTarget` is the car's own transform. The level pauses the AI right after.
    void Init(const Model::Character::RunnerConfigData& data, Platform::Transform* carTarget);

    void OnContactBegin(const Platform::Collision& collision) override;

    LayerBits FriendlyMask() const { return _friendlyMask; }

    static void Describe(Platform::TypeBuilder<EnemyRunnerPresenter>&) {}

protected:
    void Awake() override;

private:
    void SetupLayerMask(std::span<const int> layers);

    Platform::Ref<PluggableAI::IEnemyRunnerStateController> _stateController;
    std::unique_ptr<Damager> _damager;
    LayerBits _friendlyMask;
};

}  // namespace Quillway::Character
