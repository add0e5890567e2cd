/*
 * Passes each call on as an animator trigger and keeps no state of its own; without an animator
 * both calls do nothing. The trigger names are hashed once, and the controller must use the same
 * names.
 */
#include "level/level_exit_barrier.h"

#include "platform/animation/animator.h"

namespace Quillway {

QW_REGISTER_BEHAVIOUR(LevelExitBarrier, "Quillway.LevelExitBarrier");

namespace {
const int kOpen = Platform::Animator::StringToHash("Open");
const int kClose = Platform::Animator::StringToHash("Close");
}  // namespace

void LevelExitBarrier::Describe(Platform::TypeBuilder<LevelExitBarrier>& t) {
    t.Field("_animator", &LevelExitBarrier::_animator);
}

void LevelExitBarrier::Open() {
    if (Platform::Animator* a = _animator.Get()) a->SetTrigger(kOpen);
}

void LevelExitBarrier::Close() {
    if (Platform::Animator* a = _animator.Get()) a->SetTrigger(kClose);
}

}  // namespace Quillway
