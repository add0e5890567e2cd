/*
 * Looks up a button by the method its click calls, and taps the centre of its laid-out rectangle.
 * The search can return null, which a caller has to check before tapping.
 */
#include "autoplay/screen_finger.h"

#include "platform/core/scene.h"
#include "platform/input/input_driver.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"

namespace Quillway::Autoplay {

using namespace Platform;

Button* ScreenFinger::FindButton(const Scene& scene, std::string_view method) {
    for (Button* b : scene.FindAll<Button>()) {
        if (!b->interactable) continue;
        // One matching call is enough when a button has several.
        for (auto& call : b->onClick)
            if (call.method == method) return b;
    }
    return nullptr;
}

Vec2 ScreenFinger::CenterOf(const Button& button) { return Widget::LayoutOf(button.Object()).rect.Center(); }

void ScreenFinger::Tap(InputDriver& driver, const Button& button) {
    Vec2 c = CenterOf(button);
    driver.Press(c);
    driver.Release();
}

}  // namespace Quillway::Autoplay
