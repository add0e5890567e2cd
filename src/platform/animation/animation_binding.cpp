/*
 * Connects clip tracks to live objects in two steps. Bind looks up every track's target by path
 * and keeps the pairs, and Apply samples each kept track at one time and writes the result to its
 * target. The pairs point into the clip's own track lists, so the clip must outlive the binding,
 * and adding or removing tracks calls for a new Bind.
 */
#include "platform/animation/animation_binding.h"

#include "platform/animation/animation_clip.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/sprite_renderer.h"

namespace Quillway::Platform {

namespace {
Transform* Resolve(Transform& root, const std::string& path) { return path.empty() ? &root : root.Find(path); }
}  // namespace

std::vector<std::string> AnimationBinding::Bind(const AnimationClip* clip, Transform& root) {
    clip_ = clip;
    transforms_.clear();
    bools_.clear();
    std::vector<std::string> missing;
    // A null clip leaves an empty binding, on which Apply does nothing.
    if (!clip) return missing;
    for (const AnimationTrack& track : clip->tracks) {
        if (Transform* t = Resolve(root, track.path))
            transforms_.push_back({t, &track});
        else
            missing.push_back("'" + track.path + "' (no such object below)");
    }
    for (const AnimationBoolTrack& track : clip->boolTracks) {
        Transform* t = Resolve(root, track.path);
        if (!t) {
            missing.push_back("'" + track.path + "' (no such object below)");
        } else if (track.property == AnimationBoolTrack::kSpriteVisible) {
            auto* sprite = t->Owner().GetComponent<SpriteRenderer>();
            if (sprite)
                bools_.push_back({nullptr, sprite, &track});
            else
                missing.push_back("'" + track.path + "' (no sprite renderer there)");
        } else {
            // Any property other than the sprite one lands here and drives the object's active
            // flag.
            bools_.push_back({&t->Owner(), nullptr, &track});
        }
    }
    return missing;
}

void AnimationBinding::Apply(float clipTime) const {
    for (const TransformTarget& target : transforms_) {
        Transform* t = target.transform.Get();
        // The target may have been destroyed since Bind.
        if (!t) continue;
        const AnimationTrack& track = *target.track;
        // An empty channel is skipped because Sample would return a zero vector for it and
        // overwrite the object's own value.
        if (!track.position.empty()) t->SetLocalPosition(AnimationClip::Sample(track.position, clipTime));
        if (!track.rotation.empty()) t->SetLocalRotation(AnimationClip::SampleRotation(track, clipTime));
        if (!track.scale.empty()) t->SetLocalScale(AnimationClip::Sample(track.scale, clipTime));
    }
    for (const BoolTarget& target : bools_) {
        if (target.track->keys.empty()) continue;
        bool value = AnimationClip::Sample(target.track->keys, clipTime);
        // A sprite target was stored with a null object, so once its renderer is gone neither
        // branch runs.
        if (SpriteRenderer* sprite = target.sprite.Get()) {
            if (sprite->Visible() != value) sprite->SetVisible(value);
        } else if (SceneObject* o = target.object.Get()) {
            // Writes only on a change, so a held key does not switch the object again every frame.
            if (o->ActiveSelf() != value) o->SetActive(value);
        }
    }
}

}  // namespace Quillway::Platform
