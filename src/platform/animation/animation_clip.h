#pragma once
#include <limits>
#include <string>
#include <vector>

#include "platform/content/asset.h"
#include "platform/content/reflect.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

// One keyframe of a position, rotation (Euler degrees) or scale channel.
struct AnimationVec3Key {
    float time = 0;
    Vec3 value{};
    static void Describe(TypeBuilder<AnimationVec3Key>& t);
};

// One keyframe of a bool channel; the value holds until the next key.
struct AnimationBoolKey {
    float time = 0;
    bool value = true;
    static void Describe(TypeBuilder<AnimationBoolKey>& t);
};

// The transform channels of one object below the animated one. `path` is relative to the
// animated object: "" is the object itself, "Body/Arm" walks down by child names. A channel
// without keys leaves that part of the pose alone.
struct AnimationTrack {
    std::string path;
    std::vector<AnimationVec3Key> position;
    std::vector<AnimationVec3Key> rotation;  // Euler degrees, interpolated as quaternions
    std::vector<AnimationVec3Key> scale;

    std::vector<Quat> rotationQuats;  // built from `rotation` when the clip is checked
    // The last rotation sampled and its time: characters of a kind often play a clip in step.
    mutable float sampledTime = std::numeric_limits<float>::quiet_NaN();
    mutable Quat sampledRotation;
    static void Describe(TypeBuilder<AnimationTrack>& t);
};

// A stepped bool channel of one object: "active" sets the object's active flag,
// "spriteVisible" the visibility of its sprite renderer.
struct AnimationBoolTrack {
    static constexpr const char* kActive = "active";
    static constexpr const char* kSpriteVisible = "spriteVisible";
    std::string path;
    std::string property = "active";
    std::vector<AnimationBoolKey> keys;
    static void Describe(TypeBuilder<AnimationBoolTrack>& t);
};

// A keyframe clip (content/animation/*.json, class "Platform.AnimationClip"): tracks that pose
// the transforms of child objects over `length` seconds, linearly between keys (rotations by
// spherical interpolation), and stepped bool tracks. Before its first key a channel holds the
// first value, after its last key the last value.
class AnimationClip : public Asset {
public:
    float length = 1;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationBoolTrack> boolTracks;

    // Checks key times and properties and prepares the rotations. The loader calls it; code that
    // builds or edits a clip calls Build() before playing it. False (with errors logged) when broken.
    void OnLoaded(LoadContext& ctx) override;
    bool Build();
    bool IsBuilt() const { return built_; }

    // Clip time of a play position: repeated for a looping clip, clamped to the end otherwise.
    float ClipTime(double seconds, bool looping) const;

    static Vec3 Sample(const std::vector<AnimationVec3Key>& keys, float time);
    static Quat SampleRotation(const AnimationTrack& track, float time);
    static bool Sample(const std::vector<AnimationBoolKey>& keys, float time);

    static void Describe(TypeBuilder<AnimationClip>& t);

private:
    bool built_ = false;
};

}  // namespace Quillway::Platform
