#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(Canvas, "Platform.Canvas");

float Canvas::ScaleFactorFor(Vec2 reference, float match, int screenWidth, int screenHeight) {
    if (reference.x <= 0 || reference.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1.0f;
    float byWidth = static_cast<float>(screenWidth) / reference.x;
    float byHeight = static_cast<float>(screenHeight) / reference.y;
    match = std::clamp(match, 0.0f, 1.0f);
    if (match == 0) return byWidth;
    if (match == 1) return byHeight;
    return std::exp2((1 - match) * std::log2(byWidth) + match * std::log2(byHeight));
}

float Canvas::ScaleFactor() const {
    Engine& e = Engine::Current();
    return ScaleFactorFor(referenceResolution, matchWidthOrHeight, e.ScreenWidth(), e.ScreenHeight());
}

bool Canvas::IsRoot() const {
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (t->Owner().GetComponent<Canvas>()) return false;
    return true;
}

Widget::Layout Canvas::RootLayout() const {
    Widget::Layout l = Widget::ScreenLayout();
    float f = ScaleFactor();
    l.scale = {f, f};
    return l;
}

namespace {
void WalkFrom(SceneObject& o, const Widget::Layout& layout, const std::function<void(SceneObject&, const Widget::Layout&)>& visit) {
    visit(o, layout);
    // Copy: a visitor may re-parent.
    std::vector<Transform*> kids = o.GetTransform().Children();
    for (Transform* c : kids) {
        SceneObject& child = c->Owner();
        if (!child.ActiveSelf() || child.IsDestroyed()) continue;
        WalkFrom(child, Widget::LayoutOfChild(child, layout), visit);
    }
}
}  // namespace

void Canvas::Walk(const std::function<void(SceneObject&, const Widget::Layout&)>& visit) const {
    SceneObject& root = Object();
    if (!root.ActiveInHierarchy() || root.IsDestroyed()) return;
    WalkFrom(root, IsRoot() ? RootLayout() : Widget::LayoutOf(root), visit);
}

std::vector<Canvas::Item> Canvas::DrawList() const {
    std::vector<Item> items;
    Walk([&](SceneObject& o, const Widget::Layout& l) {
        Item item{&o, l, nullptr, nullptr};
        if (auto* img = o.GetComponent<Image>(); img && img->Enabled()) item.image = img;
        if (auto* txt = o.GetComponent<Text>(); txt && txt->Enabled()) item.text = txt;
        if (item.image || item.text) items.push_back(item);
    });
    return items;
}

std::vector<Canvas*> Canvas::InDrawOrder(const Scene& scene) {
    std::vector<Canvas*> roots;
    for (Canvas* c : scene.FindAll<Canvas>())
        if (c->IsRoot()) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return roots;
}

}  // namespace Quillway::Platform
