#pragma once
#include <string_view>

namespace Quillway::Platform {

// The name hash of animation parameters and states (Animator::StringToHash): FNV-1a over the
// bytes of the name as a signed 32-bit number; 0 only for the empty name.
constexpr int AnimatorNameHash(std::string_view name) {
    if (name.empty()) return 0;
    unsigned h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h == 0 ? 1u : h);
}

// What an Animator reports about the state playing on a layer. normalizedTime counts plays of
// the state's clip: 1.0 means played once to the end; it keeps growing after that (a looping
// state counts its loops, a state that plays once holds its last pose).
struct AnimatorStateInfo {
    int shortNameHash = 0;
    int fullPathHash = 0;  // of "Base Layer.<name>"
    float normalizedTime = 0;
    float length = 0;  // seconds of one play at speed 1
    float speed = 1;
    bool loop = false;

    // True for the state's own name or its full path ("Run" or "Base Layer.Run").
    bool IsName(std::string_view name) const {
        int h = AnimatorNameHash(name);
        return h != 0 && (h == shortNameHash || h == fullPathHash);
    }
};

}  // namespace Quillway::Platform
