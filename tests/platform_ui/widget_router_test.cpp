/*
 * Feeds scripted pointer input into a small widget scene and checks who hears it and what a button
 * makes of it. Where input is used, the calls come first, then one frame is run per call, and only
 * then are the log, the counters or the router's state read. The probes write what they hear into
 * one shared log, so its order is the order of delivery. The button cases count calls to a
 * registered method that is bound in code or in a scene file.
 */
#include <gtest/gtest.h>

#include "platform/content/reflect.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_router.h"
#include "support/temp_content.h"
#include "ui_fixture.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Testing::PointerProbe;
using Quillway::Testing::UiFixture;

namespace {

using Log_ = std::vector<std::string>;

// Two overlapping targets: "back" (0..300) and "front" (200..400) drawn after it, and a
// "hidden" target that is inactive, on top of both at 0..100.
struct Stack : UiFixture {
    Log_ log;
    // Box takes x, y, width and height, so front at x 200 with width 200 covers 200..400. The
    // order of these members is the drawing order: moving front above back would change who wins
    // where they overlap.
    SceneObject& back = Box("back", 0, 0, 300, 300);
    SceneObject& front = Box("front", 200, 0, 200, 300);
    SceneObject& hidden = Box("hidden", 0, 0, 100, 100);
    Stack() {
        for (SceneObject* o : {&back, &front, &hidden}) {
            // The Image is what makes the box a pointer target, and switching off its
            // raycastTarget takes the box out again. The probe only listens.
            o->AddComponent<Image>();
            o->AddComponent<PointerProbe>(&log);
        }
        hidden.SetActive(false);
    }
};

}  // namespace

TEST(WidgetRouter, PressDragReleaseGoToTheTopmostActiveTargetUnderThePointer) {
    Stack s;
    s.input.Press({250, 100});  // over both: front is drawn later, so on top
    s.input.MoveTo({260, 110});
    s.input.MoveTo({260, 110});  // resting: no drag
    s.input.MoveTo({20, 20});    // off front, over back and the inactive one
    s.input.Release();
    s.t.Frames(5);
    // The press at x 250 binds the gesture to front. The drag to (20, 20) and the release there
    // still go to front although the pointer is over back by then. Three moves give two drags,
    // since the second one repeats the position.
    EXPECT_EQ(s.log, (Log_{"front.Down", "front.Drag", "front.Drag", "front.Up"}));
    EXPECT_EQ(s.input.PointerPosition(), (Vec2{20, 20}));

    s.log.clear();
    s.input.Press({50, 50});  // the inactive one is on top here but hears nothing
    s.input.Release();
    s.t.Frames(2);
    EXPECT_EQ(s.log, (Log_{"back.Down", "back.Up"}));
}

// The delta is measured from the pointer's previous position: (270, 95) after (250, 100) gives
// (20, -5). The press itself reports a zero delta, and the press position stays fixed while the
// pointer moves on.
TEST(WidgetRouter, EventsCarryPositionDeltaAndPressPosition) {
    Stack s;
    auto* probe = s.front.GetComponent<PointerProbe>();
    s.input.Press({250, 100});
    s.t.Frame();
    EXPECT_EQ(probe->last.position, (Vec2{250, 100}));
    EXPECT_EQ(probe->last.delta, (Vec2{0, 0}));
    s.input.MoveTo({270, 95});
    s.t.Frame();
    EXPECT_EQ(probe->last.delta, (Vec2{20, -5}));
    EXPECT_EQ(probe->last.pressPosition, (Vec2{250, 100}));
}

TEST(WidgetRouter, NoTargetsNoDeliveryAndDeactivationStopsAHeldPress) {
    Stack s;
    // Not a target: no pointer hooks even though the widget is under the pointer.
    s.front.GetComponent<Image>()->raycastTarget = false;
    // Back ends at x 300, so with front out of play nothing is hit and neither a Down nor an Up is
    // logged.
    s.input.Press({350, 100});  // only front covers x = 350
    s.input.Release();
    s.t.Frames(2);
    EXPECT_TRUE(s.log.empty());

    s.input.Press({100, 150});
    s.t.Frame();
    // Deactivating the pressed object ends its gesture: the later move and release produce no Drag
    // and no Up, and the router gives up its pointer to the object.
    s.back.SetActive(false);  // while held
    s.input.MoveTo({110, 160});
    s.input.Release();
    s.t.Frames(2);
    EXPECT_EQ(s.log, (Log_{"back.Down"}));
    EXPECT_EQ(s.scene.FindModule<WidgetRouter>()->PressedObject(), nullptr);
}

TEST(WidgetRouter, InactiveCanvasOrParentHidesAWholePanel) {
    Stack s;
    SceneObject& panel = s.Box("panel", 0, 0, 540, 960);
    // Inner is created last and covers the whole area, so it would take the press if it counted as
    // active. Its own active flag is never cleared; the inactive parent alone rules it out.
    SceneObject& inner = s.Box("inner", 0, 0, 540, 960, &panel);
    inner.AddComponent<Image>();
    inner.AddComponent<PointerProbe>(&s.log);
    panel.SetActive(false);
    s.input.Press({250, 100});
    s.t.Frame();
    EXPECT_EQ(s.log, (Log_{"front.Down"}));
}

namespace {
// Shared by the button tests below, so each one sets it to 0 before the action it counts.
int starts = 0;
class Menu : public Behaviour {
public:
    void LevelStart() { ++starts; }
    // A binding finds its method by this string, so the text here and the one in onClick have to
    // match.
    static void Describe(TypeBuilder<Menu>& t) { t.Method("LevelStart", &Menu::LevelStart); }
};
QW_REGISTER_BEHAVIOUR(Menu, "Test.Ui.Menu");
}  // namespace

TEST(Button, ClickOnReleaseOverItselfCallsTheBoundMethodThenTheEvent) {
    UiFixture f;
    starts = 0;
    auto& menu = f.scene.CreateObject("menu");
    menu.AddComponent<Menu>();
    auto& start = f.Box("start", 100, 100, 200, 80);
    // The label fills the whole 200 by 80 button, so a press that hits the button lies on the
    // label as well.
    auto& label = f.Box("label", 0, 0, 200, 80, &start);
    label.AddComponent<Text>().text = "Start";  // a label does not swallow the press
    auto& button = start.AddComponent<Button>();
    button.onClick.push_back({&menu, "Test.Ui.Menu", "LevelStart"});
    std::vector<int> order;
    // Stores the counter as it stands when the event fires. A 1 proves that the bound method had
    // already run; the reverse order would store 0.
    button.Clicked.Subscribe(&order, 0, [&] { order.push_back(starts); });

    f.input.Press({150, 120});
    f.t.Frame();
    EXPECT_TRUE(button.Pressed());
    EXPECT_EQ(starts, 0);  // not on the press
    f.input.MoveTo({160, 130});
    // (160, 130) is still within x 100..300 and y 100..180, so a small movement during the press
    // does not cost the click.
    f.input.Release();
    f.t.Frames(2);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(order, (std::vector<int>{1}));  // the event after the bound call

    // Pressed on it, released elsewhere: no click. Pressed elsewhere, released on it: no click.
    f.input.Press({150, 120});
    f.input.MoveTo({500, 900});
    f.input.Release();
    f.input.Press({500, 900});
    f.input.MoveTo({150, 120});
    f.input.Release();
    f.t.Frames(6);
    EXPECT_EQ(starts, 1);

    button.interactable = false;
    f.input.Press({150, 120});
    f.input.Release();
    f.t.Frames(2);
    EXPECT_EQ(starts, 1);
}

TEST(Button, BindingsWithoutTypeNameAndBrokenBindingsSayWhatIsWrong) {
    UiFixture f;
    starts = 0;
    auto& menu = f.scene.CreateObject("menu");
    menu.AddComponent<Menu>();
    auto& b = f.Box("b", 0, 0, 100, 100).AddComponent<Button>();
    // An empty type name searches the object's components for the method, which makes the first
    // entry the one that works. The other three each log an error, so one broken binding does not
    // keep the next from being tried.
    b.onClick = {{&menu, "", "LevelStart"},
                 {&menu, "", "NoSuchMethod"},
                 {&menu, "Test.Ui.Other", "LevelStart"},
                 {nullptr, "", "LevelStart"}};
    LogCapture logs;
    b.Click();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(
        logs.Contains("Button 'b': no registered method 'NoSuchMethod' on any component of 'menu'", LogLevel::Error));
    EXPECT_TRUE(logs.Contains("Button 'b': object 'menu' has no component Test.Ui.Other", LogLevel::Error));
    EXPECT_TRUE(logs.Contains("Button 'b': the target of 'LevelStart' is missing", LogLevel::Error));
}

TEST(Button, AuthoredOverlayLoadsAndItsButtonCallsTheBoundMethod) {
    Testing::TempContent content;
    // With anchors and pivot at x 0.5, the 300 wide button is centred on 270 and so starts at 120.
    // Its onClick refers to object 3, which comes later in the file.
    content.Write("scenes/menu.json", R"({"objects": [
      {"id": 1, "name": "Canvas", "components": [{"type": "Platform.Canvas"}]},
      {"id": 2, "name": "Start", "parent": 1, "components": [
        {"type": "Platform.Widget", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                              "anchoredPosition": [0, 100], "sizeDelta": [300, 120]}},
        {"type": "Platform.Image", "fields": {"color": [0.2, 0.8, 0.2]}},
        {"type": "Platform.Button", "fields": {"onClick": [{"target": {"ref": 3}, "component": "Test.Ui.Menu", "method": "LevelStart"}]}}]},
      {"id": 3, "name": "Menu", "components": [{"type": "Test.Ui.Menu"}]}
    ]})");
    Testing::TestEngine t(content.Root());
    auto& input = t.engine().Service<InputDriver>();
    ASSERT_TRUE(t.engine().LoadSceneNow("menu"));
    starts = 0;
    input.Press({270, 150});  // the button spans x 120..420, y 100..220 at the reference size
    input.Release();
    t.Frames(2);
    EXPECT_EQ(starts, 1);
}
