/*
 * Maps each pattern to a fixed pulse and offers it to the device, logging the pattern when no
 * device takes it.
 */
#include "platform/services/haptics.h"

#include <string>

#include "platform/core/log.h"

namespace Quillway::Platform {

HapticPulse Haptics::PulseOf(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Success: return {0.2f, 0.6f, 60};   // a short light tap
        case HapticPattern::Failure: return {0.9f, 0.4f, 250};  // a long heavy buzz
    }
    // Reached only by a value outside the enum, which gets a pulse of zero strength and length.
    return {};
}

const char* Haptics::Name(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Success: return "success";
        case HapticPattern::Failure: return "failure";
    }
    return "?";
}

void Haptics::Play(HapticPattern pattern) {
    if (!enabled_) return;
    // An empty std::function must be tested first, because calling it throws.
    if (device_ && device_(pattern, PulseOf(pattern))) return;
    Log::Info(std::string("Haptic feedback: ") + Name(pattern));
}

}  // namespace Quillway::Platform
