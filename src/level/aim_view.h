#pragma once
#include <vector>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/math/color4.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {
class LineRenderer;
struct RayHit;
}  // namespace Quillway::Platform

namespace Quillway::Car {
class CarPresenter;
}
namespace Quillway::Character {
class AllyPresenter;
class EnemyChecker;
}  // namespace Quillway::Character
namespace Quillway::Input {
class ImprovedTouchpad;
}

namespace Quillway {

// Shows where the seated allies aim: a ribbon on the ground along their mean aim while they can
// shoot (seated, the car alive, the touch pad up), in `_clearColor`, or in `_onTargetColor` as far
// as the enemy or the boss their sights meet, with a ring on the ground around that target. The
// ribbon and the ring are its own objects, made at the start; it draws nothing else and changes
// nothing in the play.
class AimView : public Platform::Behaviour {
public:
    static constexpr int kExecutionOrder = 2;  // after the level root has wired the participants

    float _width = 0.25f;
    float _ringRadius = 1.1f;
    Color4 _clearColor{1, 1, 1, 0.45f};
    Color4 _onTargetColor{1.0f, 0.25f, 0.15f, 0.8f};

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // For tests: whether the ribbon is drawn, whether it is on a target, and that target.
    bool Shown() const;
    bool OnTarget() const;
    Platform::SceneObject* Target() const { return OnTarget() ? _target.Get() : nullptr; }
    Color4 LineColor() const;

    static void Describe(Platform::TypeBuilder<AimView>& t);

private:
    void OnSight(const Platform::RayHit& hit);

    Platform::Ref<Car::CarPresenter> _car;
    Platform::Ref<Input::ImprovedTouchpad> _touchpad;
    std::vector<Platform::Ref<Character::AllyPresenter>> _allies;
    std::vector<Platform::Ref<Character::EnemyChecker>> _sights;
    float _sightDistance = 10;
    Platform::Ref<Platform::LineRenderer> _line, _ring;
    Platform::Ref<Platform::SceneObject> _target;
    Vec3 _targetPoint{};
    double _targetAt = -1e9;  // game time the sights last met an enemy
    std::vector<Vec3> _points;
};

}  // namespace Quillway
