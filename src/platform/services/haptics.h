#pragma once
#include <functional>

#include "platform/engine/engine.h"

namespace Quillway::Platform {

enum class HapticPattern { Success, Failure };

// One rumble: motor strengths 0..1 and a length, as a game controller takes them.
struct HapticPulse {
    float lowFrequency = 0;
    float highFrequency = 0;
    int milliseconds = 0;
};

// Haptic feedback patterns. A device layer (the window's controller support) plugs in through
// SetDevice; without one, or when the device cannot play a pattern, the pattern is logged at
// information level.
class Haptics : public EngineService {
public:
    // Returns whether the pattern was played.
    using Device = std::function<bool(HapticPattern, const HapticPulse&)>;

    explicit Haptics(Engine&) {}

    void Success() { Play(HapticPattern::Success); }
    void Failure() { Play(HapticPattern::Failure); }
    void Play(HapticPattern pattern);

    void SetDevice(Device device) { device_ = std::move(device); }
    // The player's switch: while off, patterns are neither played nor logged.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }
    static HapticPulse PulseOf(HapticPattern pattern);
    static const char* Name(HapticPattern pattern);

private:
    Device device_;
    bool enabled_ = true;
};

}  // namespace Quillway::Platform
