#include <gtest/gtest.h>

#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Testing::UiFixture;

namespace {
void ExpectRect(const Rect& got, Rect want) {
    EXPECT_NEAR(got.min.x, want.min.x, 1e-3f);
    EXPECT_NEAR(got.min.y, want.min.y, 1e-3f);
    EXPECT_NEAR(got.max.x, want.max.x, 1e-3f);
    EXPECT_NEAR(got.max.y, want.max.y, 1e-3f);
}
}  // namespace

TEST(WidgetLayout, AnchoredRectsAtScreenSizesAndInsideTheSafeArea) {
    UiFixture f;
    // A bar stretched along the top with 20 px margins, 100 px high.
    auto& bar = f.scene.CreateObject("bar", &f.canvas.GetTransform()).AddComponent<Widget>();
    bar.SetAnchors({0, 1}, {1, 1});
    bar.pivot = {0.5f, 1};
    bar.anchoredPosition = {0, -20};
    bar.sizeDelta = {-40, 100};
    // A 60 x 40 box centred in the bar, 10 px right of centre.
    auto& knob = f.scene.CreateObject("knob", &bar.GetTransform()).AddComponent<Widget>();
    knob.anchoredPosition = {10, 0};
    knob.sizeDelta = {60, 40};
    // A full-screen panel inset by 50 px at the bottom only.
    auto& panel = f.scene.CreateObject("panel", &f.canvas.GetTransform()).AddComponent<Widget>();
    panel.Stretch({0, 50}, {0, 0});

    struct Case {
        int w, h;
        Rect bar, knob, panel;
        ScreenInsets safe{};
    };
    const Case cases[] = {
        {540, 960, {{20, 840}, {520, 940}}, {{250, 870}, {310, 910}}, {{0, 50}, {540, 960}}},
        // Twice the reference width: reference pixels are two screen pixels.
        {1080, 2400, {{40, 2160}, {1040, 2360}}, {{500, 2220}, {620, 2300}}, {{0, 100}, {1080, 2400}}},
        // A tall phone with a notch and a gesture bar: anchored to the safe area's edges, sized by
        // the screen's width.
        {540, 1200, {{20, 1032}, {520, 1132}}, {{250, 1062}, {310, 1102}}, {{0, 84}, {540, 1152}}, {0, 34, 0, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        f.t.engine().SetScreenSize(c.w, c.h);
        f.t.engine().SetSafeInsets(c.safe);
        ExpectRect(bar.ScreenRect(), c.bar);
        ExpectRect(knob.ScreenRect(), c.knob);
        ExpectRect(panel.ScreenRect(), c.panel);
        EXPECT_NEAR(knob.LocalPosition().x, 10, 1e-3f);  // in reference pixels at any size
    }
}

TEST(WidgetLayout, MatchHeightLocalPositionAndScale) {
    UiFixture f;
    f.canvas.GetComponent<Canvas>()->matchWidthOrHeight = 1;
    f.t.engine().SetScreenSize(1080, 960);  // wider, same height: scale 1
    auto& w = f.scene.CreateObject("w", &f.canvas.GetTransform()).AddComponent<Widget>();
    w.sizeDelta = {100, 50};
    ExpectRect(w.ScreenRect(), {{490, 455}, {590, 505}});

    // HUD code moves a knob by its local x; the rectangle follows.
    w.SetLocalPosition({-250, 0});
    EXPECT_NEAR(w.anchoredPosition.x, -250, 1e-4f);
    ExpectRect(w.ScreenRect(), {{240, 455}, {340, 505}});

    // A local scale grows the rectangle about its pivot and is inherited by children.
    w.GetTransform().SetLocalScale({2, 2, 1});
    ExpectRect(w.ScreenRect(), {{190, 430}, {390, 530}});
    auto& child = f.scene.CreateObject("c", &w.GetTransform()).AddComponent<Widget>();
    child.Place({0, 0}, {10, 10}, {20, 20});
    ExpectRect(child.ScreenRect(), {{210, 450}, {250, 490}});
}

TEST(Canvas, DrawListFollowsHierarchyOrderAndSkipsHiddenParts) {
    UiFixture f;
    auto& a = f.Box("a", 0, 0, 10, 10);
    a.AddComponent<Image>();
    auto& a1 = f.Box("a1", 0, 0, 10, 10, &a);
    a1.AddComponent<Text>().text = "x";
    auto& b = f.Box("b", 0, 0, 10, 10);
    b.AddComponent<Image>().SetEnabled(false);  // a disabled image is not drawn
    auto& c = f.Box("c", 0, 0, 10, 10);
    c.AddComponent<Image>();
    f.Box("c1", 0, 0, 10, 10, &c).AddComponent<Image>();
    auto& d = f.Box("d", 0, 0, 10, 10);  // no image or text: not drawn, but its child is
    f.Box("d1", 0, 0, 10, 10, &d).AddComponent<Image>();
    c.SetActive(false);

    auto& other = f.scene.CreateObject("Overlay2");
    other.AddComponent<Canvas>().sortOrder = -1;  // drawn first
    auto& o1 = f.scene.CreateObject("o1", &other.GetTransform());
    o1.AddComponent<Image>();

    std::vector<std::string> names;
    for (Canvas* canvas : Canvas::InDrawOrder(f.scene))
        for (auto& item : canvas->DrawList()) names.push_back(item.object->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"o1", "a", "a1", "d1"}));
    // An object without a widget fills its parent.
    EXPECT_EQ(Widget::LayoutOf(o1).rect, (Rect{{0, 0}, {540, 960}}));
}

// The walk visits the children each object had when the walk reached it, whatever a visitor
// moves on the way, and a visitor may walk the same canvas again.
TEST(Canvas, WalkKeepsTheChildListsItReachedWhileAVisitorReparentsOrWalksAgain) {
    UiFixture f;
    auto& a = f.Box("a", 0, 0, 10, 10);
    auto& a1 = f.Box("a1", 0, 0, 10, 10, &a);
    f.Box("a2", 0, 0, 10, 10, &a);
    auto& b = f.Box("b", 0, 0, 10, 10);
    Canvas& canvas = *f.canvas.GetComponent<Canvas>();
    std::vector<std::string> outer, inner;
    canvas.Walk([&](SceneObject& o, const Widget::Layout&) {
        outer.push_back(o.Name());
        if (&o == &a) b.GetTransform().SetParent(&a1.GetTransform());
        if (o.Name() == "a2") canvas.Walk([&](SceneObject& n, const Widget::Layout&) { inner.push_back(n.Name()); });
    });
    // b is met under a1, where it went, and again where the canvas's list had it.
    EXPECT_EQ(outer, (std::vector<std::string>{"Canvas", "a", "a1", "b", "a2", "b"}));
    EXPECT_EQ(inner, (std::vector<std::string>{"Canvas", "a", "a1", "b", "a2"}));
}

TEST(Image, LinearAndRadialFill) {
    Image img;
    const Rect r{{0, 0}, {200, 100}};
    img.SetFillAmount(1.5f);
    EXPECT_EQ(img.FillAmount(), 1);
    img.fillAmount = 0.25f;
    EXPECT_EQ(img.FilledRect(r), r);  // no fill method: whole
    img.fillMethod = FillMethod::Horizontal;
    EXPECT_EQ(img.FilledRect(r), (Rect{{0, 0}, {50, 100}}));
    img.fillOrigin = 1;
    EXPECT_EQ(img.FilledRect(r), (Rect{{150, 0}, {200, 100}}));
    img.fillMethod = FillMethod::Vertical;
    EXPECT_EQ(img.FilledRect(r), (Rect{{0, 75}, {200, 100}}));
    img.fillMethod = FillMethod::Radial360;
    img.fillOrigin = 2;
    EXPECT_EQ(img.RadialStartDegrees(), 90);
    EXPECT_EQ(img.RadialSweepDegrees(), -90);
}
