#include "platform/services/social_sdk.h"

#include <cstdlib>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/services/analytics.h"

namespace Quillway::Platform {

SocialSdk::SocialSdk(Engine& engine) : engine_(engine) {}

void SocialSdk::Initialize(CompletionCallback onComplete, ShownCallback onShownOrHidden) {
    const char* fail = std::getenv("QUILLWAY_SOCIAL_FAIL");
    failing_ = fail && std::string_view(fail) == "1";
    if (onShownOrHidden) onShownOrHidden_ = std::move(onShownOrHidden);
    waiting_.push_back({std::move(onComplete), Time::FrameCount()});
}

void SocialSdk::BeginFrame(Engine&) {
    if (waiting_.empty()) return;
    // Only calls made in an earlier frame complete now; those made during this frame's scene
    // load wait for the next one.
    const long long frame = Time::FrameCount();
    std::vector<CompletionCallback> due;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->frame < frame) {
            due.push_back(std::move(it->onComplete));
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) return;
    if (!failing_) initialized_ = true;
    if (initialized_)
        Log::Info("Social SDK initialised");
    else
        Log::Warning("Social SDK initialisation failed (QUILLWAY_SOCIAL_FAIL=1)");
    for (auto& callback : due)
        if (callback) callback();
}

void SocialSdk::ActivateApp() {
    if (!initialized_) {
        Log::Warning("Social SDK: app activation reported before initialisation; dropped");
        return;
    }
    engine_.Service<Analytics>().Event("app_activation", {{"source", "social"}});
}

void SocialSdk::NotifyShown(bool shown) {
    if (!initialized_ || !onShownOrHidden_) return;
    // A copy, so the callback may replace itself through a new Initialize.
    ShownCallback callback = onShownOrHidden_;
    callback(shown);
}

}  // namespace Quillway::Platform
