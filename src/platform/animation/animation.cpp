/*
 * Plays a single clip by pairing a running time with a binding of the clip's tracks to objects.
 * Play prepares clip and binding and rewinds, then the animation system calls Evaluate while the
 * component is registered, which is from enable to disable.
 */
#include "platform/animation/animation.h"

#include "platform/animation/animation_clip.h"
#include "platform/animation/animation_system.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace Quillway::Platform {

void Animation::Describe(TypeBuilder<Animation>& t) {
    t.Field("clip", &Animation::clip).Field("playAutomatically", &Animation::playAutomatically);
}
QW_REGISTER_BEHAVIOUR(Animation, "Platform.Animation");

bool Animation::Play() {
    if (!clip) return false;
    if (playing_ && binding_.Clip() == clip) return true;
    if (!clip->IsBuilt()) clip->Build();
    // Replaying the same clip keeps the existing binding, so the hierarchy is walked only when the
    // clip changes.
    if (binding_.Clip() != clip)
        for (auto& missing : binding_.Bind(clip, GetTransform()))
            Log::Warning("Animation on '" + Object().Name() + "': clip '" + clip->AssetName() + "' has no target for " +
                         missing + "; that track is skipped");
    playing_ = true;
    // Lets the next Evaluate write the first pose even in a frame of zero time.
    posed_ = false;
    time_ = 0;
    return true;
}

void Animation::Evaluate(float dt) {
    if (!playing_ || !binding_.Clip()) return;
    if (dt <= 0 && posed_) return;
    const AnimationClip& c = *binding_.Clip();
    time_ += dt;
    binding_.Apply(c.ClipTime(time_, c.loop));
    posed_ = true;
    // Tested after posing, so the end pose is written before playing stops: with length 1, 0.9
    // plus a step of 0.2 gives 1.1, which ClipTime clamps to 1.
    if (!c.loop && time_ >= c.length) playing_ = false;
}

void Animation::OnEnable() {
    GetScene().Module<AnimationSystem>().Add(*this);
    if (playAutomatically) Play();
}

void Animation::OnDisable() {
    if (auto* system = GetScene().FindModule<AnimationSystem>()) system->Remove(*this);
}

}  // namespace Quillway::Platform
