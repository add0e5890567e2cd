/*
 * Lays out and lists what an overlay draws. Walk goes through the hierarchy from the canvas
 * object, parent first, and hands each visitor a layout computed from the parent's, so no object
 * has to climb back to the root. DrawList filters that walk down to enabled images and texts,
 * while InDrawOrder picks a scene's root canvases and sorts them. Lists are rebuilt on each call
 * and hold plain pointers, so they are good only while the objects live.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(Canvas, "Platform.Canvas");

float Canvas::ScaleFactorFor(Vec2 reference, float match, int screenWidth, int screenHeight) {
    // Keeps zero and negative sizes away from the divisions and logarithms below.
    if (reference.x <= 0 || reference.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1.0f;
    float byWidth = static_cast<float>(screenWidth) / reference.x;
    float byHeight = static_cast<float>(screenHeight) / reference.y;
    match = std::clamp(match, 0.0f, 1.0f);
    // The two ends return the plain ratio, with no rounding from the logarithms.
    if (match == 0) return byWidth;
    if (match == 1) return byHeight;
    // Blends the logarithms, so the factors average as ratios: a 1080 x 960 screen on a 540 x 960
    // reference has factors 2 and 1, and match 0.5 gives 2^0.5, about 1.41, not 1.5.
    return std::exp2((1 - match) * std::log2(byWidth) + match * std::log2(byHeight));
}

float Canvas::ScaleFactor() const {
    Engine& e = Engine::Current();
    return ScaleFactorFor(referenceResolution, matchWidthOrHeight, e.ScreenWidth(), e.ScreenHeight());
}

bool Canvas::IsRoot() const {
    // The whole chain of ancestors is searched, since plain objects may lie between two canvases.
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
void WalkFrom(SceneObject& o, const Widget::Layout& layout,
              const std::function<void(SceneObject&, const Widget::Layout&)>& visit, std::vector<Transform*>& stack) {
    // Visited before its children are read, so children the visitor adds to or removes from this
    // object are taken into account.
    visit(o, layout);
    // Copy: a visitor may re-parent. The copy sits on the walk's stack, read by index because
    // the levels below push onto it too.
    const size_t base = stack.size();
    const std::vector<Transform*>& kids = o.GetTransform().Children();
    stack.insert(stack.end(), kids.begin(), kids.end());
    const size_t end = stack.size();
    // This level owns the entries from base to end. With children A and B, and C below A, the
    // stack is A B, grows to A B C inside A, and is cut back to A B before B is read.
    for (size_t i = base; i < end; ++i) {
        SceneObject& child = stack[i]->Owner();
        // Tested right before the visit, so a child that an earlier visit switched off is skipped
        // with everything below it.
        if (!child.ActiveSelf() || child.IsDestroyed()) continue;
        WalkFrom(child, Widget::LayoutOfChild(child, layout), visit, stack);
    }
    stack.resize(base);
}
}  // namespace

void Canvas::Walk(const std::function<void(SceneObject&, const Widget::Layout&)>& visit) const {
    SceneObject& root = Object();
    // The root needs the whole chain above it active; below it the object's own flag is enough, as
    // inactive branches are never entered.
    if (!root.ActiveInHierarchy() || root.IsDestroyed()) return;
    // Taken for the walk: a visitor that walks this canvas again gets a stack of its own.
    std::vector<Transform*> stack = std::move(walkStack_);
    stack.clear();
    // A canvas below another one starts from its place inside that canvas, not from the full
    // screen.
    WalkFrom(root, IsRoot() ? RootLayout() : Widget::LayoutOf(root), visit, stack);
    walkStack_ = std::move(stack);
}

std::vector<Canvas::Item> Canvas::DrawList() const {
    std::vector<Item> items;
    DrawList(items);
    return items;
}

void Canvas::DrawList(std::vector<Item>& items) const {
    items.clear();
    Walk([&](SceneObject& o, const Widget::Layout& l) {
        Item item{&o, l, nullptr, nullptr};
        if (auto* img = o.GetComponent<Image>(); img && img->Enabled()) item.image = img;
        if (auto* txt = o.GetComponent<Text>(); txt && txt->Enabled()) item.text = txt;
        // An object with neither is left out, but its children are still walked.
        if (item.image || item.text) items.push_back(item);
    });
}

std::vector<Canvas*> Canvas::InDrawOrder(const Scene& scene) {
    std::vector<Canvas*> roots;
    InDrawOrder(scene, roots);
    return roots;
}

// The strict comparison leaves equal orders in scene order: 1, 0, 1 becomes 0, 1, 1 with the first
// 1 still ahead of the second.
void Canvas::InDrawOrder(const Scene& scene, std::vector<Canvas*>& roots) {
    roots.clear();
    scene.ForEach<Canvas>(false, [&](Canvas* c) {
        if (c->IsRoot()) roots.push_back(c);
    });
    // A stable insertion sort: a scene has a handful of canvases, and it needs no buffer.
    for (size_t i = 1; i < roots.size(); ++i)
        for (size_t j = i; j > 0 && roots[j - 1]->sortOrder > roots[j]->sortOrder; --j)
            std::swap(roots[j - 1], roots[j]);
}

}  // namespace Quillway::Platform
