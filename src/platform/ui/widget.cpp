#include "platform/ui/widget.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(Widget, "Platform.Widget");

namespace {
// Angles above 180 become negative, so 350 adds -10 to the summed rotation.
float SignedLocalZ(const SceneObject& o) {
    float z = o.GetTransform().LocalEulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}
}  // namespace

Widget::Layout Widget::ScreenLayout() {
    Layout l;
    int w = 0, h = 0;
    ScreenInsets safe;
    if (Engine::HasCurrent()) {
        w = Engine::Current().ScreenWidth();
        h = Engine::Current().ScreenHeight();
        safe = Engine::Current().SafeInsets();
    }
    // Anchored to the edges of the part of the screen nothing hides; sized by the whole screen.
    l.rect = {{safe.left, safe.bottom}, {static_cast<float>(w) - safe.right, static_cast<float>(h) - safe.top}};
    float f = Canvas::ScaleFactorFor(Canvas::kReferenceResolution, 0, w, h);
    l.scale = {f, f};
    l.pivotPoint = l.rect.Center();
    return l;
}

// Anchors are fractions of the parent, offsets are reference pixels times the parent's scale. In a
// parent 1080 wide at scale 2, anchors 0 to 1, sizeDelta -40 and pivot 0.5 give a width of 1080 -
// 80 = 1000, from 40 to 1040.
Widget::Layout Widget::LayoutIn(const Layout& parent) const {
    Vec2 span = anchorMax - anchorMin;
    Vec2 size{span.x * parent.rect.Width() + sizeDelta.x * parent.scale.x,
              span.y * parent.rect.Height() + sizeDelta.y * parent.scale.y};
    // A negative sizeDelta larger than the anchored span collapses the widget to nothing instead
    // of turning it inside out.
    size = {std::max(size.x, 0.0f), std::max(size.y, 0.0f)};
    Vec2 anchorRef{parent.rect.min.x + (anchorMin.x + span.x * pivot.x) * parent.rect.Width(),
                   parent.rect.min.y + (anchorMin.y + span.y * pivot.y) * parent.rect.Height()};
    Vec2 pivotPoint{anchorRef.x + anchoredPosition.x * parent.scale.x,
                    anchorRef.y + anchoredPosition.y * parent.scale.y};
    Vec3 ls = GetTransform().LocalScale();
    // Local scale works around the pivot, which stays put: at scale 0.5 the widget above runs from
    // 290 to 790.
    Vec2 lo{pivotPoint.x - pivot.x * size.x * ls.x, pivotPoint.y - pivot.y * size.y * ls.y};
    Vec2 hi{lo.x + size.x * ls.x, lo.y + size.y * ls.y};
    Layout out;
    // A negative scale mirrors the picture, not the rectangle.
    out.rect = {{std::min(lo.x, hi.x), std::min(lo.y, hi.y)}, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)}};
    out.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
    // Rotation is only summed; the rectangle itself stays axis-aligned.
    out.rotation = parent.rotation + SignedLocalZ(Object());
    out.pivot = pivot;
    out.pivotPoint = pivotPoint;
    return out;
}

Widget::Layout Widget::LayoutOfChild(const SceneObject& object, const Layout& parent) {
    if (const Widget* w = object.GetComponent<Widget>()) return w->LayoutIn(parent);
    // An object without a widget passes on its parent's rectangle and scale; its own local scale
    // is not applied.
    Layout l = parent;
    l.rotation = parent.rotation + SignedLocalZ(object);
    return l;
}

Widget::Layout Widget::LayoutOf(const SceneObject& object) {
    // Tested first, so a root canvas fills the screen even if its object also has a widget.
    if (const Canvas* c = object.GetComponent<Canvas>(); c && c->IsRoot()) return c->RootLayout();
    const Transform* parent = object.GetTransform().Parent();
    return LayoutOfChild(object, parent ? LayoutOf(parent->Owner()) : ScreenLayout());
}

// Uses the current pivot, so set that first. Offsets 10 and -30 with pivot 0.5 give sizeDelta -40
// and anchoredPosition -10.
Widget& Widget::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    sizeDelta = offsetMax - offsetMin;
    anchoredPosition = {offsetMin.x + sizeDelta.x * pivot.x, offsetMin.y + sizeDelta.y * pivot.y};
    return *this;
}

Widget& Widget::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
    return *this;
}

Widget& Widget::Place(Vec2 at, Vec2 position, Vec2 size) {
    // One point serves as anchor and pivot: (1, 1) with position (-10, -10) puts the top right
    // corner 10 reference pixels inside the parent's.
    anchorMin = anchorMax = pivot = at;
    anchoredPosition = position;
    sizeDelta = size;
    return *this;
}

Widget& Widget::Stretch(Vec2 offsetMin, Vec2 offsetMax) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    return SetOffsets(offsetMin, offsetMax);
}

// The distance between this pivot and the parent's, in the parent's reference pixels; an axis with
// zero scale reads 0.
Vec2 Widget::LocalPosition() const {
    const Transform* parent = GetTransform().Parent();
    Layout p = parent ? LayoutOf(parent->Owner()) : ScreenLayout();
    Layout me = LayoutIn(p);
    Vec2 d = me.pivotPoint - p.pivotPoint;
    return {p.scale.x != 0 ? d.x / p.scale.x : 0, p.scale.y != 0 ? d.y / p.scale.y : 0};
}

// Shifts by the difference, which works for any anchors: going from 30 to 50 adds 20 to
// anchoredPosition.
void Widget::SetLocalPosition(Vec2 p) { anchoredPosition += p - LocalPosition(); }

}  // namespace Quillway::Platform
