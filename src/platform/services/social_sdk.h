#pragma once
#include <functional>
#include <vector>

#include "platform/engine/engine.h"

namespace Quillway::Platform {

// The social network layer, kept small and local: it has no network. Initialisation completes at
// the start of the next frame (never inside Initialize, so a caller's state is settled when its
// callback runs). With the environment variable QUILLWAY_SOCIAL_FAIL=1 set when Initialize is
// called, initialisation fails: the completion callback still runs and IsInitialized stays false.
// App activation reports go to the analytics file as "app_activation" events.
class SocialSdk : public EngineService {
public:
    using CompletionCallback = std::function<void()>;
    using ShownCallback = std::function<void(bool shown)>;

    explicit SocialSdk(Engine& engine);

    bool IsInitialized() const { return initialized_; }
    // Each call's completion callback runs once; the latest shown-or-hidden callback is the one
    // kept. Either may be empty.
    void Initialize(CompletionCallback onComplete, ShownCallback onShownOrHidden);
    bool IsInitializing() const { return !waiting_.empty(); }
    // Reported once the SDK is initialised; before that the report is dropped with a warning.
    void ActivateApp();
    // For the window layer: the game was minimised (false) or restored (true). Calls the
    // shown-or-hidden callback once initialisation has succeeded; ignored before.
    void NotifyShown(bool shown);

    void BeginFrame(Engine& engine) override;

private:
    struct Waiting {
        CompletionCallback onComplete;
        long long frame;
    };
    Engine& engine_;
    bool initialized_ = false;
    bool failing_ = false;
    std::vector<Waiting> waiting_;
    ShownCallback onShownOrHidden_;
};

}  // namespace Quillway::Platform
