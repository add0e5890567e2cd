/*
 * Keeps two lists of enabled players and advances them once per frame, animators before
 * animations. Evaluating a player can enable or disable others, so the lists may change in the
 * middle of a pass. Removal then only blanks an entry, and the blanks are dropped when both loops
 * are done.
 */
#include "platform/animation/animation_system.h"

#include <algorithm>

#include "platform/animation/animation.h"
#include "platform/animation/animator.h"

namespace Quillway::Platform {

template <class T>
void AnimationSystem::AddTo(std::vector<T*>& list, T* p) {
    // A player added twice would advance twice per frame, so a repeated Add is ignored.
    if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
}

template <class T>
void AnimationSystem::RemoveFrom(std::vector<T*>& list, T* p) {
    auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end()) return;
    // While the phase runs, indices must stay put: leave a hole and close it afterwards.
    if (running_) {
        *it = nullptr;
        holes_ = true;
    } else {
        list.erase(it);
    }
}

void AnimationSystem::Add(Animator& a) { AddTo(animators_, &a); }
void AnimationSystem::Remove(Animator& a) { RemoveFrom(animators_, &a); }
void AnimationSystem::Add(Animation& a) { AddTo(animations_, &a); }
void AnimationSystem::Remove(Animation& a) { RemoveFrom(animations_, &a); }

int AnimationSystem::PlayerCount() const {
    auto live = [](auto& list) {
        // Blanked entries are not players and must not be counted during a pass.
        return std::count_if(list.begin(), list.end(), [](auto* p) { return p != nullptr; });
    };
    return static_cast<int>(live(animators_) + live(animations_));
}

void AnimationSystem::Animate(Scene&, float dt) {
    // Set before the first Evaluate, since posing can switch an object off and so reach Remove
    // from inside the loops below. Those loops use indices because an Add may reallocate the list.
    running_ = true;
    // Players added during the phase start next frame.
    for (size_t i = 0, n = animators_.size(); i < n; ++i)
        if (Animator* a = animators_[i]) a->Evaluate(dt);
    for (size_t i = 0, n = animations_.size(); i < n; ++i)
        if (Animation* a = animations_[i]) a->Evaluate(dt);
    running_ = false;
    // Runs after running_ is cleared and both loops have ended, when entries can move without
    // skipping a player.
    if (holes_) {
        std::erase(animators_, nullptr);
        std::erase(animations_, nullptr);
        holes_ = false;
    }
}

}  // namespace Quillway::Platform
