#include "prototypes/character_control.h"

#include "platform/animation/animator.h"
#include "platform/content/reflect.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/input/input_driver.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/rigid_body.h"

using namespace Quillway;
using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(CharacterControl, "CharacterControl");

void CharacterControl::Describe(TypeBuilder<CharacterControl>& t) {
    t.Field("_playerSpeed", &CharacterControl::_playerSpeed).Field("_rotationSpeed", &CharacterControl::_rotationSpeed);
}

void CharacterControl::Awake() {
    if (CharacterControl* existing = _instance.Get()) {
        Log::Error("Double script CharacterControl on " + existing->Object().Name() + " & " + Object().Name());
        return;
    }
    _instance = this;
}

void CharacterControl::Start() {
    _rb = GetComponent<RigidBody>();
    _anim = GetComponent<Animator>();
    _nav = GetComponent<NavMeshAgent>();
}

void CharacterControl::FixedUpdate() { Move(); }

void CharacterControl::Move() {
    const InputDriver& input = Engine::Current().Service<InputDriver>();
    const float h = input.GetAxis(HorizontalAxis);
    const float v = input.GetAxis(VerticalAxis);
    const float dt = Time::FixedDeltaTime();
    if (h == 0 && v == 0) {
        if (_anim) _anim->SetBool("IsRun", false);
        // Leaving here keeps `_temp` as it was, so LastInput still reports the last non-zero input
        // after the character stops.
        return;
    }
    _temp = {h, _temp.y, v};
    if (_anim) _anim->SetBool("IsRun", true);
    // The body is on this object: moving the transform places the body there at the next step.
    Transform& moved = _rb ? _rb->GetTransform() : GetTransform();
    // Uses the raw input, so an axis at 0.5 moves at half speed; only the facing direction below
    // is normalised.
    moved.SetPosition(moved.Position() + _temp * dt * _playerSpeed);
    const Vec3 direction = _temp.Normalized();
    if (!(direction == Vec3::Zero())) {
        Transform& self = GetTransform();
        // Turns by a fraction of the remaining angle: `_rotationSpeed` 10 at a 0.02 s step covers
        // 20% of it.
        self.SetLocalRotation(
            Quat::Slerp(self.LocalRotation(), Quat::LookRotation(direction, Vec3::Up()), _rotationSpeed * dt));
    }
}
