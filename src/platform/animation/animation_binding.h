#pragma once
#include <string>
#include <vector>

#include "platform/core/ref.h"

namespace Quillway::Platform {

class AnimationClip;
struct AnimationBoolTrack;
struct AnimationTrack;
class SceneObject;
class SpriteRenderer;
class Transform;

// A clip's tracks resolved to the objects below one animated object. Resolving walks the
// hierarchy by name, so it happens when a player is enabled or rebinds, never per frame; posing
// only writes. A track whose object is missing or destroyed is skipped.
class AnimationBinding {
public:
    // Resolves every track of the clip below root; describes each track that found no target.
    std::vector<std::string> Bind(const AnimationClip* clip, Transform& root);
    const AnimationClip* Clip() const { return clip_; }
    // Poses every bound object at a clip time (seconds from the clip's start).
    void Apply(float clipTime) const;

private:
    struct TransformTarget {
        Ref<Transform> transform;
        const AnimationTrack* track;
    };
    struct BoolTarget {
        Ref<SceneObject> object;     // "active"
        Ref<SpriteRenderer> sprite;  // "spriteVisible"
        const AnimationBoolTrack* track;
    };
    const AnimationClip* clip_ = nullptr;
    std::vector<TransformTarget> transforms_;
    std::vector<BoolTarget> bools_;
};

}  // namespace Quillway::Platform
