#pragma once
#include "platform/core/event.h"
#include "platform/engine/engine.h"

namespace Quillway::Platform {

// Whether the application is on screen and has the keyboard focus. The window layer reports
// minimising, hiding and focus changes here; headless runs and tests report them by hand. Game
// code listens here instead of to the window, so it never opens one.
class AppLifecycle : public EngineService {
public:
    explicit AppLifecycle(Engine&) {}

    bool IsShown() const { return shown_; }
    bool IsFocused() const { return focused_; }
    // Raise only on a change.
    void NotifyShown(bool shown);
    void NotifyFocused(bool focused);

    Event<bool> ShownChanged;
    Event<bool> FocusChanged;

private:
    bool shown_ = true;
    bool focused_ = true;
};

}  // namespace Quillway::Platform
