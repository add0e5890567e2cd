/*
 * Drives a path drawer by hand, with a fake ray caster in place of the camera's. The fixture
 * writes a small content folder, builds a scene on it and records the drawer's events in order. A
 * test then presses the touchpad and raises ray hits. A hit on the start marker moves the drawer
 * from waiting to drawing, ground hits add points, and the end marker finishes the path and
 * switches the drawer off. Lifting the finger or hitting the rock while drawing throws the attempt
 * away and returns to waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/improved_touchpad.h"
#include "path/end_segment_point.h"
#include "path/i_camera_raycaster.h"
#include "path/path_drawer.h"
#include "path/start_segment_point.h"
#include "platform/core/scene.h"
#include "platform/input/pointer_event.h"
#include "platform/physics/ray_hit.h"
#include "platform/render/line_renderer.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Path::PathDrawer;
using Phase = Quillway::Path::PathDrawer::Phase;

namespace {

// Stands in for the camera's ray caster: the test says what lies under the finger.
class FakeCaster : public Behaviour, public Path::ICameraRaycaster {
public:
    void SetLayerMask(LayerBits m) override { mask = m; }
    Event<const RayHit&>& RaycastHit() override { return raycastHit; }
    // Raised directly, with no frame in between, so a test can check the drawer right after the
    // call. The point and the object are the parts of the hit that are filled in.
    void Hit(SceneObject& o, Vec3 point) {
        RayHit h;
        h.point = point;
        h.object = &o;
        raycastHit.Raise(h);
    }
    // Starts at a value that none of the tested layer lists gives, so that even an expected mask
    // of 0 proves SetLayerMask was called.
    LayerBits mask{0xdeadu};
    Event<const RayHit&> raycastHit;
};

// `layers` is pasted in as raw JSON, so it must be a whole array such as [7, 8, 6]. The closing
// braces end _data, fields and the asset.
std::string PathConfig(const std::string& layers, float spacing = 0.5f) {
    return R"({"class": "Quillway.Model.Path.PathConfigDataSO", "fields": {"_data": {"pointMinDistance": )" +
           std::to_string(spacing) + R"(, "lineSample": {"template": "templates/line"}, "raycastMaskLayers": )" +
           layers + "}}}";
}

// Ground, a start marker at z = -2, an end marker at z = 10 and a rock, all on their layers.
struct DrawerFixture {
    // Declared before the engine and so destroyed after it, because members go in reverse order
    // and the engine works on this folder.
    Testing::TempContent content;
    std::unique_ptr<Testing::TestEngine> t;
    Scene* scene = nullptr;
    FakeCaster* caster = nullptr;
    Input::ImprovedTouchpad* pad = nullptr;
    PathDrawer* drawer = nullptr;
    SceneObject *ground = nullptr, *start = nullptr, *end = nullptr, *rock = nullptr;
    std::vector<std::string> events;
    std::vector<Vec3> created;
    // Address of the list the event passed, kept beside the copy so that a test can tell whether
    // the drawer reports its own list.
    const std::vector<Vec3>* createdList = nullptr;

    // The order matters: the files are written before the engine is built on their folder, and the
    // handlers are subscribed before the first frame, so events of that frame would be recorded
    // too.
    explicit DrawerFixture(const std::string& layers = "[7, 8, 6]", float spacing = 0.5f) {
        content.Write("Config/PathData.json", PathConfig(layers, spacing));
        content.Write("templates/line.json",
                      R"({"objects": [{"id": 1, "name": "Line", "components": [{"type": "Platform.LineRenderer"}]}]})");
        t = std::make_unique<Testing::TestEngine>(content.Root());
        scene = &t->NewScene("Drawing");
        caster = &scene->CreateObject("Caster").AddComponent<FakeCaster>();
        pad = &scene->CreateObject("Pad").AddComponent<Input::ImprovedTouchpad>();
        ground = &Place("Ground", 7, {0, -0.5f, 0});
        start = &Place("Start", 6, {0, 0, -2});
        start->AddComponent<Path::StartSegmentPoint>();
        end = &Place("End", 6, {0, 0, 10});
        end->AddComponent<Path::EndSegmentPoint>();
        rock = &Place("Rock", 8, {3, 0.5f, 4});
        drawer = &scene->CreateObject("PathDrawer").AddComponent<PathDrawer>();
        // The handlers capture `this`, so the fixture must stay where it was built and not be
        // copied or moved.
        drawer->PathCreated.Subscribe(this, 0, [this](const std::vector<Vec3>& points) {
            events.push_back("PathCreated");
            created = points;
            createdList = &points;
        });
        drawer->EndPointReached.Subscribe(this, 0, [this] { events.push_back("EndPointReached"); });
        drawer->PathCreationStarted.Subscribe(this, 0, [this] { events.push_back("PathCreationStarted"); });
        drawer->PathCreationWaiting.Subscribe(this, 0, [this] { events.push_back("PathCreationWaiting"); });
        t->Frame();
    }
    SceneObject& Place(const char* name, int layer, Vec3 at) {
        SceneObject& o = scene->CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(at);
        return o;
    }
    // A default event is enough, since the place of the finger comes from the caster's hits and
    // not from the pad.
    void Press() { pad->OnPointerDown(PointerEvent{}); }
    void Release() { pad->OnPointerUp(PointerEvent{}); }
    // The points held, after checking that the line shows exactly those.
    size_t Count() const {
        const auto& points = drawer->LineDrawer()->Points();
        EXPECT_EQ(drawer->Line()->GetPositions(), points);
        return points.size();
    }
    // Touches the start marker, then drags over the ground in steps of 1 along +z.
    void StartAndDrag(int steps) {
        Press();
        caster->Hit(*start, {0, 0.5f, -2});
        // The first step hits z = -1 and the eleventh z = 9, so 11 steps stop just short of the
        // end marker at 10. Steps of 1 are wider than the default spacing of 0.5, so each one adds
        // a point.
        for (int i = 1; i <= steps; ++i) caster->Hit(*ground, {0, 0, -2.0f + i});
    }
};

}  // namespace

TEST(PathDrawer, SetUpGivesTheRayCasterThePathLayers) {
    struct Case {
        const char* layers;
        uint32_t mask;
    };
    // Layers 6, 7 and 8 give 64 + 128 + 256 = 448, in whatever order they are listed. Layer 39
    // wraps round to bit 7, as 39 - 32 = 7.
    for (const Case& c :
         {Case{"[7, 8, 6]", (1u << 6) | (1u << 7) | (1u << 8)}, Case{"[]", 0u}, Case{"[39]", 1u << 7}}) {
        DrawerFixture f(c.layers);
        EXPECT_EQ(f.caster->mask.value, c.mask) << c.layers;
        EXPECT_EQ(f.drawer->CurrentPhase(), Phase::WaitForStartPoint);
        // The line is a separate object, lying flat: a quarter turn about the world x axis.
        ASSERT_NE(f.drawer->Line(), nullptr);
        EXPECT_NE(&f.drawer->Line()->Object(), &f.drawer->Object());
        EXPECT_LT(Quat::Angle(f.drawer->Line()->GetTransform().Rotation(), Quat::Euler(90, 0, 0)), 0.01f);
    }
}

TEST(PathDrawer, HitsAwayFromTheStartMarkerDrawNothing) {
    DrawerFixture f;
    f.Press();
    // These hits lie 1 apart, wider than the spacing, so it is the phase that keeps them out and
    // not the distance.
    for (int i = 0; i < 5; ++i) f.caster->Hit(*f.ground, {1, 0, float(i)});
    f.caster->Hit(*f.rock, {3, 1, 4});
    f.caster->Hit(*f.end, {0, 0.5f, 10});
    EXPECT_EQ(f.Count(), 0u);
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(f.drawer->CurrentPhase(), Phase::WaitForStartPoint);
    // Lifting the finger while waiting has no attempt to throw away, so it must not raise
    // PathCreationWaiting.
    f.Release();
    EXPECT_TRUE(f.events.empty());
}

TEST(PathDrawer, TheStartMarkerStartsAPathAtTheHitPointAndAStillFingerAddsOnlyOneMore) {
    DrawerFixture f;
    f.Press();
    f.caster->Hit(*f.start, {0.2f, 0.5f, -2});
    EXPECT_EQ(f.events, std::vector<std::string>{"PathCreationStarted"});
    ASSERT_EQ(f.Count(), 1u);
    EXPECT_TRUE(f.drawer->LineDrawer()->LastPoint() == Vec3(0.2f, 0.5f, -2));
    for (int i = 0; i < 5; ++i) f.caster->Hit(*f.start, {0.2f, 0.5f, -2});
    // The first repeat is taken as the second point, whatever its distance. The other four lie 0
    // from the point before the last and are dropped.
    EXPECT_EQ(f.Count(), 2u);
    EXPECT_EQ(f.events, std::vector<std::string>{"PathCreationStarted"});
}

TEST(PathDrawer, ReachingTheEndMarkerReportsTheListOnceAndSwitchesTheDrawerOff) {
    DrawerFixture f;
    f.StartAndDrag(11);
    f.caster->Hit(*f.end, {0.3f, 0.5f, 9.6f});
    EXPECT_EQ(f.events, (std::vector<std::string>{"PathCreationStarted", "PathCreated", "EndPointReached"}));
    EXPECT_EQ(f.drawer->CurrentPhase(), Phase::EndPointReached);
    EXPECT_FALSE(f.drawer->Object().ActiveSelf());
    // The start hit, 11 ground points and the end marker's position make 13.
    ASSERT_EQ(f.created.size(), 13u);
    EXPECT_TRUE(f.created.front() == Vec3(0, 0.5f, -2));
    // The end marker's own position, not where the ray met it.
    EXPECT_TRUE(f.created.back() == Vec3(0, 0, 10));
    // The reported list is the drawer's own, and later touches no longer clear it.
    EXPECT_EQ(f.createdList, &f.drawer->LineDrawer()->Points());
    f.Release();
    f.Press();
    f.caster->Hit(*f.start, {0, 0.5f, -2});
    f.caster->Hit(*f.end, {0, 0.5f, 10});
    EXPECT_EQ(f.createdList->size(), 13u);
    // The line is on its own object, so it stays enabled although the drawer's object is now
    // inactive.
    EXPECT_TRUE(f.drawer->Line()->IsActiveAndEnabled());
    EXPECT_EQ(f.drawer->Line()->GetPositions(), f.created);
    EXPECT_EQ(f.events.size(), 3u);
    // With no subscriptions left, the press and the hits above had no handler that could clear the
    // list or add to it.
    EXPECT_EQ(f.pad->PointerDown().SubscriberCount(), 0);
    EXPECT_EQ(f.pad->PointerUp().SubscriberCount(), 0);
    EXPECT_EQ(f.caster->raycastHit.SubscriberCount(), 0);
}

TEST(PathDrawer, AnEndMarkerTooCloseToThePointBeforeTheLastFinishesWithoutItsPosition) {
    DrawerFixture f;
    f.Press();
    f.caster->Hit(*f.start, {0, 0.5f, -2});
    f.caster->Hit(*f.ground, {0, 0, 9.7f});
    // Taken because it is measured from the start hit, nearly 12 away, and not from its neighbour
    // at 9.7.
    f.caster->Hit(*f.ground, {0, 0, 9.8f});
    f.caster->Hit(*f.end, {0, 0.5f, 10});  // 0.3 from (0, 0, 9.7), the point before the last
    // The end marker finishes the path whether or not its position fits the spacing, so the last
    // point of a finished path may lie short of the marker.
    EXPECT_EQ(f.events.back(), "EndPointReached");
    EXPECT_EQ(f.created, (std::vector<Vec3>{{0, 0.5f, -2}, {0, 0, 9.7f}, {0, 0, 9.8f}}));
}

TEST(PathDrawer, ThrownAwayAttempts) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as these lambdas capture nothing and act on the
        // fixture they are given.
        void (*spoil)(DrawerFixture&);
    };
    const Case cases[] = {
        {"lifting the finger", [](DrawerFixture& f) { f.Release(); }},
        {"touching a blocking object",
         [](DrawerFixture& f) {
             f.caster->Hit(*f.rock, {3, 1, 4});
         }},
    };
    for (const Case& c : cases) {
        DrawerFixture f;
        f.StartAndDrag(4);
        // The start hit and four ground points; the attempt must hold something before it is
        // spoilt.
        ASSERT_EQ(f.Count(), 5u);
        c.spoil(f);
        EXPECT_EQ(f.Count(), 0u) << c.name;
        EXPECT_EQ(f.events, (std::vector<std::string>{"PathCreationStarted", "PathCreationWaiting"})) << c.name;
        EXPECT_EQ(f.drawer->CurrentPhase(), Phase::WaitForStartPoint) << c.name;
        // Ground under the finger draws nothing until the start marker is touched again.
        f.caster->Hit(*f.ground, {0, 0, 3});
        EXPECT_EQ(f.Count(), 0u) << c.name;
        // Nothing more is thrown away while waiting.
        f.Release();
        f.caster->Hit(*f.rock, {3, 1, 4});
        EXPECT_EQ(f.events.size(), 2u) << c.name;
    }
}

TEST(PathDrawer, AfterABlockingHitSlidingBackOntoTheStartBeginsAgainWithoutLifting) {
    DrawerFixture f;
    f.StartAndDrag(3);
    f.caster->Hit(*f.rock, {3, 1, 4});
    // No release comes in between, so the hit on the marker alone is what starts the new attempt.
    f.caster->Hit(*f.start, {0, 0.5f, -2});
    EXPECT_EQ(f.events,
              (std::vector<std::string>{"PathCreationStarted", "PathCreationWaiting", "PathCreationStarted"}));
    // One point, the new start hit: the four points of the first attempt are gone.
    EXPECT_EQ(f.Count(), 1u);
    EXPECT_EQ(f.drawer->CurrentPhase(), Phase::Drawing);
}

TEST(PathDrawer, APressClearsTheLineWithoutAnEventAndKeepsThePhase) {
    DrawerFixture f;
    f.StartAndDrag(4);
    // A second press with no release before it. It empties the list but, unlike a release, does
    // not end the attempt.
    f.Press();
    EXPECT_EQ(f.Count(), 0u);
    EXPECT_EQ(f.drawer->CurrentPhase(), Phase::Drawing);
    EXPECT_EQ(f.events, std::vector<std::string>{"PathCreationStarted"});
    // Still drawing: the next ground hit is the new first point.
    f.caster->Hit(*f.ground, {0, 0, 5});
    EXPECT_EQ(f.Count(), 1u);
}
