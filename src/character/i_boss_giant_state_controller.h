#pragma once

namespace Quillway::Platform {
class Transform;
}
namespace Quillway::Model::Character {
class BossConfigData;
}
namespace Quillway::Character {
class ICharacterAnimationSystem;
}

namespace Quillway::Character::PluggableAI {

// What the boss's presenter sees of its machine. It names Pause and Unpause itself rather than
// extending the common controller interface; the controller fulfils both through its base.
class IBossGiantStateController {
public:
    virtual ~IBossGiantStateController() = default;
    virtual const Model::Character::BossConfigData* Data() const = 0;
    virtual Platform::Transform& Transform() const = 0;
    virtual ICharacterAnimationSystem* AnimationSystem() const = 0;
    virtual float PreviouseHorizontalRotationOffset() const = 0;
    virtual void SetPreviouseHorizontalRotationOffset(float value) = 0;
    virtual void Init(const Model::Character::BossConfigData& data, ICharacterAnimationSystem* animationSystem,
                      Platform::Transform* targetCar) = 0;
    virtual void Pause() = 0;
    virtual void Unpause() = 0;
};

}  // namespace Quillway::Character::PluggableAI
