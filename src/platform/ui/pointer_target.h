#pragma once

namespace Quillway::Platform {

struct PointerEvent;

// Implemented by the behaviours that make their widget catch the pointer (an image marked as a
// raycast target, a button, a touch pad). The topmost widget with a willing target under the
// pointer receives the press; every behaviour of its object then gets the pointer hooks.
//
// The Routed* calls reach the engine's own widgets ahead of the behaviour hooks and cannot be
// lost by a subclass that overrides OnPointerDown without calling the base.
class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    virtual bool WantsPointer() const = 0;
    virtual void RoutedPress(const PointerEvent&) {}
    // After the OnPointerUp hooks; `over` tells whether the pointer is still over this widget.
    virtual void RoutedRelease(const PointerEvent&, bool /*over*/) {}
};

}  // namespace Quillway::Platform
