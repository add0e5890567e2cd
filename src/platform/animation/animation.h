#pragma once
#include "platform/animation/animation_binding.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"

namespace Quillway::Platform {

class AnimationClip;

// A simple player of one default clip ("Platform.Animation"), for objects that need no state
// machine (a line that fades, a bar that pulses). Advanced in the animation phase by the game
// frame time while enabled and playing; a clip that does not loop stops on its last pose.
class Animation : public Behaviour {
public:
    AnimationClip* clip = nullptr;
    bool playAutomatically = true;  // play the clip whenever the component is enabled

    // Plays the clip from its start; while it is already playing it carries on (a play request
    // repeated every frame does not freeze it on its first pose). False without a clip.
    bool Play();
    // Stops where it is; the pose stays.
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    // Seconds played since Play (not repeated for looping clips).
    double Time() const { return time_; }

    // The animation phase's step for this player; called by the AnimationSystem.
    void Evaluate(float dt);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Animation>& t);

private:
    AnimationBinding binding_;
    bool playing_ = false;
    bool posed_ = false;
    double time_ = 0;
};

}  // namespace Quillway::Platform
