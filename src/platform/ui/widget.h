#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/math/vec2.h"
#include "platform/ui/rect.h"

namespace Quillway::Platform {

// The rectangle of a screen-overlay object, laid out inside its parent's rectangle.
//
// Anchors are fractions of the parent's rectangle (min corner and max corner); with both anchors
// equal the widget has a fixed size (`sizeDelta`), with them apart it stretches and `sizeDelta`
// is added to the stretched size. `anchoredPosition` places the widget's pivot (a fraction of its
// own rectangle) relative to the anchors. Offsets and sizes are in reference pixels of the canvas
// (540 x 960 by default) and scale with the screen. The object's local scale (x, y) scales the
// rectangle about its pivot, and children inherit it; the local z rotation only turns what is
// drawn (hit tests use the unrotated rectangle).
//
// An object below a canvas without a Widget fills its parent's rectangle.
class Widget : public Behaviour {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    // A rectangle in screen pixels with what children inherit from it.
    struct Layout {
        Rect rect;
        Vec2 scale{1, 1};        // screen pixels per reference pixel
        float rotation = 0;      // degrees about z, counter-clockwise, summed over the parents
        Vec2 pivot{0.5f, 0.5f};  // fraction of the rectangle that turns and scales in place
        Vec2 pivotPoint;         // the pivot in screen pixels
    };

    // Where this widget is on the screen now (computed from the parents on each call).
    Rect ScreenRect() const { return Compute().rect; }
    Layout Compute() const { return LayoutOf(Object()); }
    Layout LayoutIn(const Layout& parent) const;

    // The layout of any object: a root canvas covers the screen, an object with a widget is laid
    // out in its parent, any other object fills its parent (the screen when it has none).
    static Layout LayoutOf(const SceneObject& object);
    static Layout LayoutOfChild(const SceneObject& object, const Layout& parent);
    static Layout ScreenLayout();

    // Offsets of the rectangle's corners from the anchors, in reference pixels.
    Vec2 OffsetMin() const {
        return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
    }
    Vec2 OffsetMax() const { return OffsetMin() + sizeDelta; }
    Widget& SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
    Widget& SetAnchors(Vec2 min, Vec2 max);
    // Fixed size at a point of the parent (anchor = pivot = `at`) with the pivot at `position`.
    Widget& Place(Vec2 at, Vec2 position, Vec2 size);
    // Fills the parent, inset by the offsets.
    Widget& Stretch(Vec2 offsetMin = {}, Vec2 offsetMax = {});

    // The pivot's position relative to the parent's pivot, in reference pixels (what animations
    // and HUD code move); setting it moves `anchoredPosition` by the same amount.
    Vec2 LocalPosition() const;
    void SetLocalPosition(Vec2 p);

    static void Describe(TypeBuilder<Widget>& t) {
        t.Field("anchorMin", &Widget::anchorMin).Field("anchorMax", &Widget::anchorMax);
        t.Field("anchoredPosition", &Widget::anchoredPosition).Field("sizeDelta", &Widget::sizeDelta);
        t.Field("pivot", &Widget::pivot);
    }
};

}  // namespace Quillway::Platform
