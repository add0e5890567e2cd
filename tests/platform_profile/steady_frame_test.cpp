#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "character/enemy_checker.h"
#include "core/timers.h"
#include "path/line_renderer_drawer.h"
#include "platform/core/event.h"
#include "platform/core/frame_task.h"
#include "platform/core/scene.h"
#include "platform/input/input_driver.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/ray_hit.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/touch_pad.h"
#include "platform/ui/widget.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

constexpr int kEnemyLayer = 13;

struct HitCounter {
    int hits = 0;
    void OnHit(const RayHit&) { ++hits; }
};

class DragCounter : public Behaviour {
public:
    void OnDrag(const PointerEvent&) override { ++drags; }
    int drags = 0;
};

// A task resumed every frame, as a car's drive or a camera's move is.
class Ticker : public Behaviour {
public:
    void Start() override { StartTask(Tick()); }
    FrameTask Tick() {
        while (true) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    int ticks = 0;
};

class Entries : public Behaviour {
public:
    void OnTriggerEnter(Collider&) override { ++entries; }
    int entries = 0;
};

SceneObject& Box(Scene& scene, const char* name, int layer, Vec3 position) {
    SceneObject& o = scene.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(position);
    o.AddComponent<BoxCollider>().size = {1, 2, 1};
    return o;
}

}  // namespace

// What runs in every frame of a level, with nothing created or destroyed: a seated ally's sweep
// that sees an enemy and raises its hit event to two listeners, a bullet trail started two frames
// ago (its particles still filling up), a task resumed every frame, and a finger dragging across a
// touch pad.
TEST(SteadyFrame, AllocatesNothing) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    InputDriver& input = t.engine().Service<InputDriver>();

    SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    SceneObject& padObject = scene.CreateObject("Pad", &canvas.GetTransform());
    padObject.AddComponent<Widget>().Place({0, 0}, {0, 0}, {540, 960});
    TouchPad& pad = padObject.AddComponent<TouchPad>();
    auto& drag = padObject.AddComponent<DragCounter>();

    SceneObject& ally = Box(scene, "Ally", 12, {0, 0, 0});
    ally.AddComponent<RigidBody>().isKinematic = true;
    auto& checker = ally.AddComponent<Character::EnemyChecker>();
    Box(scene, "Enemy", kEnemyLayer, {0, 0, 5});
    auto& ticker = ally.AddComponent<Ticker>();
    HitCounter first, second;
    checker.RaycastHit.Subscribe(&first, &HitCounter::OnHit);
    checker.RaycastHit.Subscribe(&second, &HitCounter::OnHit);

    input.Press({100, 100});
    t.Frames(2);
    // Set up before it wakes, as a template would have it.
    SceneObject& trail = scene.CreateObject("Trail");
    trail.SetActive(false);
    auto& particles = trail.AddComponent<ParticleSystem>();
    particles.burstCount = 0;
    particles.rateOverTime = 45;
    particles.loop = true;
    particles.lifetime = 0.22f;
    particles.lifetimeVariation = 0.1f;
    trail.SetActive(true);
    t.Frames(2);  // the frame after a creation runs the newcomers' first-frame steps

    long long allocations = 0;
    for (int i = 0; i < 60; ++i) {
        input.MoveTo({100.0f + static_cast<float>(i % 7) * 9, 105.0f + static_cast<float>(i) * 5});
        const long long before = Bench::Allocations();
        t.Frame();
        allocations += Bench::Allocations() - before;
    }
    EXPECT_EQ(allocations, 0);
    // Each part did its work in those frames.
    EXPECT_GE(first.hits, 45);  // a physics step is 0.02 s
    EXPECT_EQ(second.hits, first.hits);
    EXPECT_GE(drag.drags, 60);
    EXPECT_GE(ticker.ticks, 60);
    EXPECT_TRUE(pad.Tracking());
    EXPECT_GE(particles.ParticleCount(), 8);
}

// The physics of such a frame, Bullet's own allocations counted: a trigger a body of two
// colliders moves through, its overlap tested again at every step as the pose changes.
TEST(SteadyFrame, ATriggerCrossedByACompoundBodyAllocatesNothing) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    SceneObject& zone = scene.CreateObject("Zone");
    auto& sphere = zone.AddComponent<SphereCollider>();
    sphere.radius = 2;
    sphere.isTrigger = true;
    auto& entries = zone.AddComponent<Entries>();
    SceneObject& car = scene.CreateObject("Car");
    auto& body = car.AddComponent<RigidBody>();
    body.isKinematic = true;
    for (float x : {-0.6f, 0.6f}) {
        SceneObject& part = scene.CreateObject("Part", &car.GetTransform());
        part.GetTransform().SetLocalPosition({x, 0, 0});
        part.AddComponent<BoxCollider>().size = {1, 1, 1};
    }
    // A first crossing lets Bullet's own stacks grow to the depth this world needs; the second
    // is measured.
    long long allocations = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 60; ++i) {
            car.GetTransform().SetPosition({-3.0f + 0.1f * static_cast<float>(i), 0, 0});
            const long long before = Bench::Allocations();
            t.Frame();
            if (pass == 1) allocations += Bench::Allocations() - before;
        }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(entries.entries, 4);  // each box, on each crossing
}

// Events of a level that allocated nothing once their lists had grown: a panel of widgets switched
// off and on again, and a tap (press and release) routed through the canvases.
TEST(SteadyFrame, APanelSwitchedAndATapAllocateNothing) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    InputDriver& input = t.engine().Service<InputDriver>();
    SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    SceneObject& panel = scene.CreateObject("Panel", &canvas.GetTransform());
    for (int i = 0; i < 4; ++i) {
        SceneObject& button = scene.CreateObject("Button", &panel.GetTransform());
        button.AddComponent<Widget>().Place({0, 0}, {0, 0}, {540, 960});
        button.AddComponent<DragCounter>();
    }
    t.Frames(2);

    long long allocations = 0;
    for (int round = 0; round < 3; ++round) {
        const long long before = Bench::Allocations();
        panel.SetActive(false);
        t.Frame();
        panel.SetActive(true);
        t.Frame();
        input.Press({100, 100});
        t.Frame();
        input.Release();
        t.Frame();
        if (round > 0) allocations += Bench::Allocations() - before;  // the first grows the lists
    }
    EXPECT_EQ(allocations, 0);
}

// Passengers seated one per frame on a body, as allies in the car's trunk: each one ignored
// against the body's collider and then made a child of it, so the body's compound is rebuilt with
// one child more every time. A first round, undone, warms Bullet's pools as earlier allies do.
TEST(SteadyFrame, PassengersSeatedOnABodyAllocateNothing) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    SceneObject& car = scene.CreateObject("Car");
    car.AddComponent<RigidBody>().isKinematic = true;
    auto& hull = car.AddComponent<BoxCollider>();
    std::vector<SceneObject*> passengers;
    for (int i = 0; i < 6; ++i)
        passengers.push_back(&Box(scene, "Passenger", 12, {3.0f * static_cast<float>(i + 1), 0, 5}));
    t.Frames(2);
    auto seatAll = [&] {
        long long allocations = 0;
        for (SceneObject* p : passengers) {
            const long long before = Bench::Allocations();
            Physics::IgnoreCollision(*p->GetComponent<BoxCollider>(), hull);
            p->GetTransform().SetParent(&car.GetTransform());
            t.Frame();
            allocations += Bench::Allocations() - before;
        }
        return allocations;
    };
    seatAll();
    for (SceneObject* p : passengers) {
        Physics::IgnoreCollision(*p->GetComponent<BoxCollider>(), hull, false);
        p->GetTransform().SetParent(nullptr);
        t.Frame();
    }

    EXPECT_EQ(seatAll(), 0);
    EXPECT_TRUE(Physics::IsIgnored(*passengers.back()->GetComponent<BoxCollider>(), hull));
}

// A level's timer running for many frames: each tick walks a snapshot of the list.
TEST(SteadyFrame, ARunningTimerAllocatesNothing) {
    Timers timers;
    bool ended = false;
    timers.Start(nullptr, 1.0f, [&ended] { ended = true; });
    timers.Start(nullptr, 9.0f, [] {});
    timers.UpdateLocal(0.02f);
    const long long before = Bench::Allocations();
    for (int i = 0; i < 60; ++i) timers.UpdateLocal(0.02f);
    EXPECT_EQ(Bench::Allocations() - before, 0);
    EXPECT_TRUE(ended);
    EXPECT_EQ(timers.Count(), 1);
}

// A route drawn point by point into its line, as the finger drags.
TEST(SteadyFrame, ARouteDrawnAllocatesNothing) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    auto& line = scene.CreateObject("Line").AddComponent<LineRenderer>();
    Path::LineRendererDrawer drawer(&line, 0.1f);
    const long long before = Bench::Allocations();
    for (int i = 0; i < 400; ++i) drawer.AddPoint({0.2f * static_cast<float>(i), 0, 0});
    EXPECT_EQ(Bench::Allocations() - before, 0);
    EXPECT_EQ(line.PositionCount(), 400);
}

namespace {
class Starter : public Behaviour {
public:
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    int starts = 0, updates = 0;
};
}  // namespace

// Objects loaded switched off and switched on one per frame mid-level, as an ally's gun when it
// is seated: each behaviour joins the update list and gets its first Start.
TEST(SteadyFrame, BehavioursSwitchedOnForTheFirstTimeAllocateNothing) {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    std::vector<SceneObject*> guns;
    for (int i = 0; i < 4; ++i) {
        SceneObject& gun = scene.CreateObject("Gun");
        gun.AddComponent<Starter>();
        gun.SetActive(false);
        guns.push_back(&gun);
    }
    t.Frames(2);

    long long allocations = 0;
    for (SceneObject* gun : guns) {
        const long long before = Bench::Allocations();
        gun->SetActive(true);
        t.Frame();
        allocations += Bench::Allocations() - before;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(guns.front()->GetComponent<Starter>()->starts, 1);
    EXPECT_EQ(guns.back()->GetComponent<Starter>()->updates, 1);
}

// Bullet's work as a level gets busy: bodies dropped onto the ground, so contacts and broadphase
// pairs come step after step, and a volume without a body that objects enter one by one (its
// list of candidates grows past a shot's). A first world warms Bullet's pools, which the process
// shares; the second, measured, has its own solver and broadphase.
TEST(SteadyFrame, ContactsAndAFillingVolumeAllocateNothing) {
    Testing::TestEngine t;
    auto play = [&t](bool measured) {
        Scene& scene = t.NewScene();
        SceneObject& ground = scene.CreateObject("Ground");
        ground.GetTransform().SetPosition({20, -1, 0});
        ground.AddComponent<BoxCollider>().size = {40, 1, 40};
        for (int i = 0; i < 24; ++i) {
            const float x = 2.0f * static_cast<float>(i % 6), z = 2.0f * static_cast<float>(i / 6);
            Box(scene, "Crate", 0, {x, 3, z}).AddComponent<RigidBody>().mass = 1;
        }
        SceneObject& volume = scene.CreateObject("Volume");
        volume.GetTransform().SetPosition({-40, 0, 0});
        auto& box = volume.AddComponent<BoxCollider>();
        box.size = {20, 4, 20};
        box.isTrigger = true;
        auto& entries = volume.AddComponent<Entries>();
        std::vector<SceneObject*> walkers;
        for (int i = 0; i < 40; ++i) {
            walkers.push_back(&Box(scene, "Walker", 0, {-80, 0, static_cast<float>(i)}));
            walkers.back()->AddComponent<RigidBody>().isKinematic = true;
        }
        t.Frames(2);
        long long allocations = 0;
        for (int i = 0; i < 80; ++i) {
            if (i < 40) walkers[i]->GetTransform().SetPosition({-40, 0, -8.0f + 0.4f * static_cast<float>(i)});
            const long long before = Bench::Allocations();
            t.Frame();
            allocations += Bench::Allocations() - before;
        }
        if (!measured) return;
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(entries.entries, 40);
    };
    play(false);
    play(true);
}

// An ally seated subscribes the trunk to two of its events: new events, new subscriptions. Once
// a level's subscriptions have come and gone, new ones take the blocks that those gave back.
TEST(SteadyFrame, SubscriptionsToNewEventsAllocateNothingOnceWarm) {
    struct Trunk {
        int calls = 0;
        void OnPassenger(int) { ++calls; }
    } trunk;
    auto seat = [&trunk] {
        Event<int> destroyed, damaged;
        destroyed.Subscribe(&trunk, &Trunk::OnPassenger);
        damaged.Subscribe(&trunk, &Trunk::OnPassenger);
        damaged.Subscribe(&trunk, &Trunk::OnPassenger);
        damaged.Raise(1);
    };
    seat();
    const long long before = Bench::Allocations();
    seat();
    EXPECT_EQ(Bench::Allocations() - before, 0);
    EXPECT_EQ(trunk.calls, 4);
}
