#include "combat/bat.h"

#include <algorithm>
#include <cmath>

#include "combat/i_damageable.h"
#include "model/game_sounds.h"
#include "model/layer.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/physics/collision.h"

namespace Quillway::Character {

void Bat::OnContactBegin(const Platform::Collision& collision) {
    if (!collision.object || collision.object->Layer() == static_cast<int>(Model::Layer::Enemy)) return;
    Platform::Audio::PlayAt(Model::GameSounds::kClubImpact, GetTransform().Position());
    if (auto* target = collision.object->GetComponent<IDamageable>()) target->Kill();
}

namespace {
// Degrees a second the club turns: its blow turns about 450, its wind-up and lift 80 to 270.
constexpr float kSwingSpeed = 350.0f;
}  // namespace

void Bat::Update() {
    const float dt = Platform::Time::DeltaTime();
    if (dt <= 0 || !Platform::Audio::Find()) return;
    const Vec3 forward = GetTransform().Forward();
    const float turned = _tracked ? std::acos(std::clamp(Dot(forward, _lastForward), -1.0f, 1.0f)) * 57.29578f : 0;
    const float speed = turned / dt;
    _lastForward = forward;
    _tracked = true;
    if (!_swinging && speed > kSwingSpeed)
        Platform::Audio::PlayAt(Model::GameSounds::kBossSwing, GetTransform().Position());
    // Half the speed to end a swing, so one blow that wavers around the mark is one whoosh.
    _swinging = speed > (_swinging ? kSwingSpeed * 0.5f : kSwingSpeed);
}

QW_REGISTER_BEHAVIOUR(Bat, "Quillway.Character.Bat");

}  // namespace Quillway::Character
