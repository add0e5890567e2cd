#pragma once
#include <vector>

#include "platform/core/scene_module.h"

namespace Quillway::Platform {

class Animation;
class Animator;

// The scene's animation phase (frame phase 7): advances every enabled Animator, then every
// enabled Animation, by the game frame time, in the order they were enabled. Players register in
// their enable step and leave in their disable step, so the phase never searches the scene and
// allocates nothing. A player that is disabled or enabled while the phase runs (a clip that
// switches an object off) is skipped or waits for the next frame.
class AnimationSystem : public SceneModule {
public:
    explicit AnimationSystem(Scene&) {}

    void Add(Animator& a);
    void Remove(Animator& a);
    void Add(Animation& a);
    void Remove(Animation& a);
    int PlayerCount() const;

    void Animate(Scene&, float dt) override;

private:
    template <class T>
    void AddTo(std::vector<T*>& list, T* p);
    template <class T>
    void RemoveFrom(std::vector<T*>& list, T* p);

    std::vector<Animator*> animators_;
    std::vector<Animation*> animations_;
    bool running_ = false;
    bool holes_ = false;
};

}  // namespace Quillway::Platform
