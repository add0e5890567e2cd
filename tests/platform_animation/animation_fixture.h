/*
 * Builds ready-to-use clips and transitions in code, so animation tests can state a controller in
 * a few lines without content files.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator_controller.h"

namespace Quillway::Testing {

// Clips and controllers built in code for the animation tests.
inline std::unique_ptr<Platform::AnimationClip> MakeClip(float length, bool loop, std::string path = "", Vec3 from = {},
                                                         Vec3 to = {}) {
    auto clip = std::make_unique<Platform::AnimationClip>();
    clip->length = length;
    clip->loop = loop;
    Platform::AnimationTrack track;
    track.path = std::move(path);
    track.position = {{0, from}, {length, to}};
    clip->tracks.push_back(track);
    // Comes last, once the length and the track are in place.
    clip->Build();
    return clip;
}

inline Platform::AnimatorTransition When(std::string from, std::string to,
                                         std::vector<Platform::AnimatorCondition> conditions) {
    Platform::AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    return t;
}

// Takes no conditions; a caller that needs some adds them to the result. exitTime counts plays of
// the clip, so 1 is its end.
inline Platform::AnimatorTransition AtExit(std::string from, std::string to, float exitTime) {
    Platform::AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.hasExitTime = true;
    t.exitTime = exitTime;
    return t;
}

}  // namespace Quillway::Testing
