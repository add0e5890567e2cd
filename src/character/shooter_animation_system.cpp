/*
 * Hashes the aim and shot parameter names once, at construction, and appends both to the list set
 * up by the base class.
 */
#include "character/shooter_animation_system.h"

#include "platform/animation/animator.h"

namespace Quillway::Character {

ShooterAnimationSystem::ShooterAnimationSystem(Platform::Animator* animator) : CharacterAnimationSystem(animator) {
    _idleAimHash = Platform::Animator::StringToHash("IdleAim");
    _shootHash = Platform::Animator::StringToHash("Shoot");
    _hash.push_back(_idleAimHash);
    _hash.push_back(_shootHash);
}

}  // namespace Quillway::Character
