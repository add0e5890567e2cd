/*
 * Holds keyframe data and answers what a channel's value is at a given time. OnLoaded validates
 * the keys and precomputes quaternions, and Build runs the same check for clips made in code.
 * Players turn their running time into clip time with ClipTime, then pass it to the Sample
 * functions, which share one key search. That search relies on the ascending key order that the
 * check enforces.
 */
#include "platform/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/math/mathf.h"

namespace Quillway::Platform {

void AnimationVec3Key::Describe(TypeBuilder<AnimationVec3Key>& t) {
    t.Field("time", &AnimationVec3Key::time).Field("value", &AnimationVec3Key::value);
}
QW_REGISTER_RECORD(AnimationVec3Key, "Platform.AnimationVec3Key");

void AnimationBoolKey::Describe(TypeBuilder<AnimationBoolKey>& t) {
    t.Field("time", &AnimationBoolKey::time).Field("value", &AnimationBoolKey::value);
}
QW_REGISTER_RECORD(AnimationBoolKey, "Platform.AnimationBoolKey");

void AnimationTrack::Describe(TypeBuilder<AnimationTrack>& t) {
    t.Field("path", &AnimationTrack::path)
        .Field("position", &AnimationTrack::position)
        .Field("rotation", &AnimationTrack::rotation)
        .Field("scale", &AnimationTrack::scale);
}
QW_REGISTER_RECORD(AnimationTrack, "Platform.AnimationTrack");

void AnimationBoolTrack::Describe(TypeBuilder<AnimationBoolTrack>& t) {
    t.Field("path", &AnimationBoolTrack::path)
        .Field("property", &AnimationBoolTrack::property)
        .Field("keys", &AnimationBoolTrack::keys);
}
QW_REGISTER_RECORD(AnimationBoolTrack, "Platform.AnimationBoolTrack");

void AnimationClip::Describe(TypeBuilder<AnimationClip>& t) {
    t.Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("tracks", &AnimationClip::tracks)
        .Field("boolTracks", &AnimationClip::boolTracks)
        .Entry("Animation/AnimationClip", "AnimationClip");
}
QW_REGISTER_ASSET(AnimationClip, "Platform.AnimationClip");

namespace {

// Reports every bad key instead of stopping at the first. Equal neighbouring times pass, which
// allows a sudden jump in value.
template <class Key>
void CheckKeys(const std::vector<Key>& keys, float length, LoadContext& ctx, const std::string& path) {
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string at = path + "/" + std::to_string(i) + "/time";
        float t = keys[i].time;
        if (!std::isfinite(t) || t < 0 || t > length)
            ctx.Error(at, "key time " + std::to_string(t) + " is outside the clip (0 to length " +
                              std::to_string(length) + ")");
        else if (i > 0 && t < keys[i - 1].time)
            ctx.Error(
                at, "key times must not go backwards (the key before is at " + std::to_string(keys[i - 1].time) + ")");
    }
}

// Index of the last key at or before time (0 when time is before every key).
template <class Key>
size_t KeyAt(const std::vector<Key>& keys, float time) {
    // Finds the first key later than time and steps back one: for keys at 0, 1 and 2, time 1 finds
    // the key at 2 and returns index 1. Of several keys at the same time the last one wins.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

// Fraction between key i and the next one.
template <class Key>
float Fraction(const std::vector<Key>& keys, size_t i, float time) {
    // The caller must make sure that key i + 1 exists. Keys at 1 and 3 with time 1.5 give 0.5 / 2
    // = 0.25.
    float span = keys[i + 1].time - keys[i].time;
    // A zero span would divide by zero, so it counts as already at the next key.
    return span > 0 ? Mathf::Clamp01((time - keys[i].time) / span) : 1.0f;
}

}  // namespace

void AnimationClip::OnLoaded(LoadContext& ctx) {
    // The context's list may already hold errors from elsewhere; only those added below count
    // against this clip.
    size_t before = ctx.errors ? ctx.errors->size() : 0;
    if (!std::isfinite(length) || length <= 0)
        ctx.Error("/fields/length", "a clip's length is a positive number of seconds");
    for (size_t i = 0; i < tracks.size(); ++i) {
        std::string at = "/fields/tracks/" + std::to_string(i);
        AnimationTrack& track = tracks[i];
        CheckKeys(track.position, length, ctx, at + "/position");
        CheckKeys(track.rotation, length, ctx, at + "/rotation");
        CheckKeys(track.scale, length, ctx, at + "/scale");
        // Cleared first because a clip can be checked again after an edit, and the quaternions
        // must match the rotation keys one to one.
        track.rotationQuats.clear();
        // NaN equals no time, so the next in-between sample is computed anew instead of reusing a
        // rotation from the old keys.
        track.sampledTime = std::numeric_limits<float>::quiet_NaN();
        for (auto& k : track.rotation) track.rotationQuats.push_back(Quat::Euler(k.value));
    }
    for (size_t i = 0; i < boolTracks.size(); ++i) {
        std::string at = "/fields/boolTracks/" + std::to_string(i);
        const std::string& property = boolTracks[i].property;
        if (property != AnimationBoolTrack::kActive && property != AnimationBoolTrack::kSpriteVisible)
            ctx.Error(at + "/property",
                      "unknown property '" + property + "'; a bool track sets \"active\" or \"spriteVisible\"");
        CheckKeys(boolTracks[i].keys, length, ctx, at + "/keys");
    }
    built_ = !ctx.errors || ctx.errors->size() == before;
}

bool AnimationClip::Build() {
    std::vector<LoadError> errors;
    // Gives the check its own error list, plus a name for the messages when the clip has no asset
    // path.
    LoadContext ctx{nullptr, AssetPath().empty() ? std::string("(clip built in code)") : AssetPath() + ".json",
                    &errors};
    OnLoaded(ctx);
    for (auto& e : errors) Log::Error(e.ToString());
    return built_;
}

float AnimationClip::ClipTime(double seconds, bool looping) const {
    // Comes first so that the looping case below never divides by zero.
    if (length <= 0) return 0;
    if (seconds <= 0) return 0;
    if (!looping) return seconds >= length ? length : static_cast<float>(seconds);
    // Subtracts the whole plays: with length 2, 5 seconds give 5 - 2 * 2 = 1. Exactly 2 seconds
    // give 0, so a looping clip shows its start there and not its end.
    return static_cast<float>(seconds - std::floor(seconds / length) * length);
}

Vec3 AnimationClip::Sample(const std::vector<AnimationVec3Key>& keys, float time) {
    if (keys.empty()) return {};
    size_t i = KeyAt(keys, time);
    // Covers the last key, an exact hit and a time before the first key, for which KeyAt also
    // returns 0. After this line key i + 1 exists and time lies beyond key i.
    if (i + 1 >= keys.size() || time <= keys[i].time) return keys[i].value;
    return Mathf::Lerp(keys[i].value, keys[i + 1].value, Fraction(keys, i, time));
}

Quat AnimationClip::SampleRotation(const AnimationTrack& track, float time) {
    const auto& keys = track.rotation;
    // Differing sizes mean the rotation keys changed without a new check, so the quaternions
    // cannot be indexed by key.
    if (keys.empty() || track.rotationQuats.size() != keys.size()) return Quat::Identity();
    size_t i = KeyAt(keys, time);
    if (i + 1 >= keys.size() || time <= keys[i].time) return track.rotationQuats[i];
    // The cached result is keyed by time alone, which is enough because each track has its own
    // cache and a new check resets it.
    if (time != track.sampledTime) {
        track.sampledRotation =
            Quat::Slerp(track.rotationQuats[i], track.rotationQuats[i + 1], Fraction(keys, i, time));
        track.sampledTime = time;
    }
    return track.sampledRotation;
}

bool AnimationClip::Sample(const std::vector<AnimationBoolKey>& keys, float time) {
    if (keys.empty()) return false;
    // No blending: the key at or before time decides, and before the first key the first value
    // applies.
    return keys[KeyAt(keys, time)].value;
}

}  // namespace Quillway::Platform
