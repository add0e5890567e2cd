#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Quillway::Platform {

class Scene;

// FNV-1a over the bytes fed to it: the fingerprint of a run's state (--state-hash) and of files.
class StateHasher {
public:
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
    }
    void Float(float f) { Bytes(&f, sizeof f); }
    void Int(long long i) { Bytes(&i, sizeof i); }
    // Length first, so that ("ab", "c") and ("a", "bc") differ.
    void Text(std::string_view s) {
        Int(static_cast<long long>(s.size()));
        Bytes(s.data(), s.size());
    }
    uint64_t Value() const { return h_; }
    // 16 lower-case hex digits.
    std::string Hex() const;

private:
    uint64_t h_ = 1469598103934665603ull;
};

// A behaviour whose state is more than its object's transform (health, the AI's current state, a
// body's velocity) adds it to the scene's state hash, and may say it in words for the inspector.
class IHashedState {
public:
    virtual ~IHashedState() = default;
    virtual void HashState(StateHasher& hasher) const = 0;
    virtual std::string StateSummary() const { return {}; }
};

// The state a run leaves behind, so that two runs can be compared: every live object in scene
// order (name, activity, local pose), what its IHashedState behaviours add, and the stored
// counters. Two runs that print the same hash ended in the same game.
uint64_t HashSceneState(const Scene& scene, const std::map<std::string, int>& counters);

}  // namespace Quillway::Platform
