#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {
class Animator;
class NavMeshAgent;
class RigidBody;
template <class T>
class TypeBuilder;
}  // namespace Quillway::Platform

// A character from the prototype moved directly by the on-screen axes "Horizontal" and
// "Vertical" (arrow keys or WASD in a window): each physics step it shifts its object in world
// space by the input, turns toward the direction of travel and drives the animation bool
// "IsRun". Only one is expected per scene: a second one logs an error naming both objects, and
// both keep working. `Instance` is the first one created (while it lives).
class CharacterControl : public Quillway::Platform::Behaviour {
public:
    static constexpr const char* HorizontalAxis = "Horizontal";
    static constexpr const char* VerticalAxis = "Vertical";

    static CharacterControl* Instance() { return _instance.Get(); }
    // The last movement input: x horizontal, z vertical, y 0.
    Quillway::Vec3 LastInput() const { return _temp; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    static void Describe(Quillway::Platform::TypeBuilder<CharacterControl>& t);

private:
    void Move();

    float _playerSpeed = 0;
    float _rotationSpeed = 0;
    Quillway::Platform::RigidBody* _rb = nullptr;
    Quillway::Platform::NavMeshAgent* _nav = nullptr;  // kept for scenes that add one; unused
    Quillway::Platform::Animator* _anim = nullptr;
    Quillway::Vec3 _temp;

    static inline Quillway::Platform::Ref<CharacterControl> _instance;
};
