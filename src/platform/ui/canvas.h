#pragma once
#include <functional>
#include <vector>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/math/vec2.h"
#include "platform/ui/widget.h"

namespace Quillway::Platform {

class Image;
class Scene;
class Text;

// The root of a screen overlay. It covers the whole screen and scales the reference pixels of the
// widgets below it so that the layout authored for `referenceResolution` fits any screen:
// the scale is screen width / reference width at `matchWidthOrHeight` 0, screen height /
// reference height at 1, and a geometric blend in between.
//
// Draw order is hierarchy order: a parent before its children, siblings in order; later items are
// drawn over earlier ones and catch the pointer first. Canvases are drawn by `sortOrder` (lower
// first; ties in scene order). A canvas below another canvas is an ordinary part of it.
class Canvas : public Behaviour {
public:
    static constexpr Vec2 kReferenceResolution{540, 960};

    Canvas() { walkStack_.reserve(128); }  // a panel's walk, at its first press, grows nothing

    Vec2 referenceResolution = kReferenceResolution;
    float matchWidthOrHeight = 0;
    int sortOrder = 0;

    // One drawable object of the overlay with its place on the screen.
    struct Item {
        SceneObject* object = nullptr;
        Widget::Layout layout;
        const Image* image = nullptr;  // enabled image on the object, if any
        const Text* text = nullptr;    // enabled text on the object, if any
    };

    float ScaleFactor() const;
    static float ScaleFactorFor(Vec2 reference, float match, int screenWidth, int screenHeight);
    bool IsRoot() const;  // no canvas above it
    Widget::Layout RootLayout() const;

    // Every active object below the canvas (itself first) with its layout, in draw order.
    void Walk(const std::function<void(SceneObject&, const Widget::Layout&)>& visit) const;
    // The objects with an enabled image or text, in draw order: what the renderer draws.
    std::vector<Item> DrawList() const;
    void DrawList(std::vector<Item>& into) const;  // into a list kept for its room

    // Active root canvases of a scene in draw order.
    static std::vector<Canvas*> InDrawOrder(const Scene& scene);
    static void InDrawOrder(const Scene& scene, std::vector<Canvas*>& into);

    static void Describe(TypeBuilder<Canvas>& t) {
        t.Field("referenceResolution", &Canvas::referenceResolution)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
        t.Field("sortOrder", &Canvas::sortOrder);
    }

private:
    // Walk's copies of the child lists on its way down, kept for their room from walk to walk.
    mutable std::vector<Transform*> walkStack_;
};

}  // namespace Quillway::Platform
