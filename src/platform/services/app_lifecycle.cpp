/*
 * Stores a changed shown or focus state before raising its event, so listeners that query it see
 * the new value.
 */
#include "platform/services/app_lifecycle.h"

namespace Quillway::Platform {

void AppLifecycle::NotifyShown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    ShownChanged.Raise(shown);
}

void AppLifecycle::NotifyFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    FocusChanged.Raise(focused);
}

}  // namespace Quillway::Platform
