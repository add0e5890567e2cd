/*
 * Steps small physics scenes frame by frame and checks where bodies end up and which contact and
 * trigger reports their objects receive. PhysicsFixture builds the scene and its boxes; a collider
 * without a RigidBody above it is static, and Body with true makes a kinematic one. Recorder
 * components collect reports in one shared list, which Reports returns and CountReports searches
 * by kind, receiver and other collider. Most expected heights follow from the ground's top at y =
 * 0 and half the height of the box. Moves and changed fields take effect when physics next steps,
 * so frames must run before the result is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics_fixture.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/core/time.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"

using namespace Quillway;
using namespace Quillway::Platform;
using Quillway::Testing::CountReports;
using Quillway::Testing::PhysicsFixture;
using Quillway::Testing::Reports;

TEST(RigidBodies, DynamicBoxFallsOntoStaticGroundAndRests) {
    PhysicsFixture f;
    f.Ground();
    auto& box = f.Box("box", {0, 4, 0}, {1, 1, 1});
    auto& rb = f.Body(box);
    f.Frames(30);
    EXPECT_LT(box.GetTransform().Position().y, 3.5f);  // falling, and the transform follows
    f.Frames(150);
    // The box is one unit high, so at rest its centre is half a unit above the ground.
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.05f);
    // The body and the transform hold the pose separately and must agree once a step has been
    // written back.
    EXPECT_NEAR(rb.Position().y, box.GetTransform().Position().y, 1e-4f);
    EXPECT_LT(rb.Velocity().Length(), 0.05f);
    EXPECT_NEAR(box.GetTransform().Position().x, 0, 1e-3f);
}

TEST(RigidBodies, KinematicBodyHoldsItsPlaceUntilMadeDynamicAndIgnoresGravityWhenAsked) {
    PhysicsFixture f;
    f.Ground();
    auto& held = f.Box("held", {0, 3, 0}, {1, 1, 1});
    // A kinematic body is not moved by gravity, so with nothing under it it stays at y = 3. The
    // other box is dynamic and stays because its gravity is off.
    auto& rb = f.Body(held, true);
    auto& floating = f.Box("floating", {3, 3, 0}, {1, 1, 1});
    f.Body(floating).useGravity = false;
    f.Frames(60);
    EXPECT_NEAR(held.GetTransform().Position().y, 3, 1e-4f);
    EXPECT_NEAR(floating.GetTransform().Position().y, 3, 1e-4f);
    rb.SetKinematic(false);
    f.Frames(120);
    EXPECT_NEAR(held.GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_FALSE(rb.IsKinematic());
}

TEST(RigidBodies, MoveRequestsAreVisibleAtOnceAndAppliedAtTheNextStep) {
    PhysicsFixture f;
    auto& o = f.Box("mover", {0, 1, 0}, {1, 1, 1});
    auto& rb = f.Body(o, true);
    f.Frames(1);
    Quat turn = Quat::Euler(0, 90, 0);
    rb.MovePosition({2, 1, 0});
    rb.MoveRotation(turn);
    EXPECT_EQ(rb.Position(), Vec3(2, 1, 0));  // the pose the body is about to take
    // The transform still has the old pose: it follows when the step is done, not when the move is
    // requested.
    EXPECT_NEAR(o.GetTransform().Position().x, 0, 1e-5f);
    f.Frames(2);  // at least one physics step
    EXPECT_NEAR(o.GetTransform().Position().x, 2, 1e-4f);
    EXPECT_NEAR(Quat::Angle(o.GetTransform().Rotation(), turn), 0, 0.1f);
    EXPECT_NEAR(rb.Position().x, 2, 1e-4f);

    // A dynamic body is placed where asked.
    auto& d = f.Box("dynamic", {5, 5, 0}, {1, 1, 1});
    auto& drb = f.Body(d);
    // Without gravity the height after the move is exactly what was asked for, with no fall mixed
    // in.
    drb.useGravity = false;
    f.Frames(1);
    drb.MovePosition({5, 8, 0});
    f.Frames(2);
    EXPECT_NEAR(d.GetTransform().Position().y, 8, 1e-3f);
}

TEST(RigidBodies, NothingStepsWhileTheTimeScaleIsZero) {
    PhysicsFixture f;
    f.Ground();
    auto& box = f.Box("box", {0, 4, 0}, {1, 1, 1});
    f.Body(box);
    f.Frames(1);
    auto& world = f.scene().Module<PhysicsWorld>();
    // Taken after the first frame, as the reference for showing that no step ran while time stood
    // still.
    int steps = world.StepCount();
    Vec3 before = box.GetTransform().Position();
    Time::SetTimeScale(0);
    f.Frames(120);
    EXPECT_EQ(world.StepCount(), steps);
    // Compared exactly, as no step ran that could have moved the box.
    EXPECT_EQ(box.GetTransform().Position(), before);
    Time::SetTimeScale(1);
    f.Frames(10);
    EXPECT_GT(world.StepCount(), steps);
    EXPECT_LT(box.GetTransform().Position().y, before.y);
}

TEST(RigidBodies, CollidersOnChildrenJoinTheNearestBodyAsOneShape) {
    PhysicsFixture f;
    f.Ground();
    auto& root = f.scene().CreateObject("car");
    root.GetTransform().SetPosition({0, 3, 0});
    f.Body(root);
    // Two wheels under the body: the body rests on them, tilted not at all.
    f.Box("wheelL", {-1, 2.5f, 0}, {0.5f, 1, 0.5f}, 0, &root.GetTransform());
    // Box takes a world position even when it gets a parent: the wheels are at y 2.5, half a unit
    // below the root at 3.
    f.Box("wheelR", {1, 2.5f, 0}, {0.5f, 1, 0.5f}, 0, &root.GetTransform());
    f.Frames(180);
    // The wheels are one unit high and their centres are half a unit below the root, so the root
    // rests at 0.5 + 0.5 = 1.
    EXPECT_NEAR(root.GetTransform().Position().y, 0.5f + 0.5f, 0.06f);
    EXPECT_NEAR(f.scene().FindObject("wheelL")->GetTransform().Position().y, 0.5f, 0.06f);
    EXPECT_EQ(f.ColliderOf(*f.scene().FindObject("wheelL")).AttachedRigidBody(), root.GetComponent<RigidBody>());
}

TEST(ContactReports, BeginOncePerTouchToBothSidesWithTheOtherParty) {
    PhysicsFixture f;
    f.Ground();
    auto& box = f.Box("box", {0, 2, 0}, {1, 1, 1});
    f.Body(box);
    // The contact must still be counted once after all these frames at rest, so lasting contact
    // brings no further reports.
    f.Frames(180);  // falls, may bounce a little, rests
    EXPECT_EQ(CountReports("contact", "box", "ground"), 1);
    EXPECT_EQ(CountReports("contact", "ground", "box"), 1);
    for (auto& r : Reports()) {
        // Each side gets the normal that points toward itself, so the two reports of one touch
        // have opposite signs.
        if (r.self == "box") {
            EXPECT_GT(r.normal.y, 0.9f);  // from the ground toward the box
            EXPECT_EQ(r.party, "ground");
        } else {
            EXPECT_LT(r.normal.y, -0.9f);
            EXPECT_EQ(r.party, "box");
        }
    }
}

TEST(ContactReports, KinematicBodiesMovedIntoEachOtherAndIntoStaticColliders) {
    PhysicsFixture f;
    auto& a = f.Box("a", {0, 1, 0}, {1, 1, 1});
    auto& b = f.Box("b", {3, 1, 0}, {1, 1, 1});
    f.Box("wall", {-3, 1, 0}, {1, 1, 1});  // static
    auto& ra = f.Body(a, true);
    f.Body(b, true);
    // Walks the body toward x by at most 0.1 a frame, so that it meets things instead of jumping
    // past them. Position already returns the pose just requested, so the steps add up even in a
    // frame without a physics step. Sixty frames cover 6 units, and the longest trip here is 5.
    auto moveTo = [&](float x) {
        for (int i = 0; i < 60; ++i) {
            Vec3 p = ra.Position();
            ra.MovePosition({p.x + std::clamp(x - p.x, -0.1f, 0.1f), p.y, p.z});
            f.Frames(1);
        }
    };
    // Body b begins at x = 2.5 and a reaches to 3, so they overlap by half a unit. Neither gives
    // way, as both are kinematic.
    moveTo(2.5f);  // into b
    EXPECT_EQ(CountReports("contact", "a", "b"), 1);
    EXPECT_EQ(CountReports("contact", "b", "a"), 1);
    moveTo(2.5f);  // staying in touch reports nothing new
    EXPECT_EQ(CountReports("contact", "a", "b"), 1);
    // Going back to 0 parts the two, which is what makes the next approach count as a new touch.
    moveTo(0);
    moveTo(2.5f);  // a new touch
    EXPECT_EQ(CountReports("contact", "a", "b"), 2);
    // The wall's near face is at x = -2.5, so a ends up half a unit inside it. A static collider
    // is reported although a kinematic body is not stopped by it.
    moveTo(-2.5f);  // into the static wall
    EXPECT_EQ(CountReports("contact", "a", "wall"), 1);
    EXPECT_EQ(CountReports("contact", "wall", "a"), 1);
}

TEST(ContactReports, ReachTheBodyObjectOfAChildColliderAndNameTheBodyAsTheParty) {
    PhysicsFixture f;
    f.Ground();
    auto& root = f.scene().CreateObject("car");
    // The root is created without the fixture's Box, so it needs its own recorder to hear the
    // reports passed up to the body.
    root.AddComponent<Quillway::Testing::Recorder>();
    root.GetTransform().SetPosition({0, 2, 0});
    f.Body(root);
    f.Box("bumper", {0, 2, 0}, {1, 1, 1}, 0, &root.GetTransform());
    f.Frames(120);
    EXPECT_EQ(CountReports("contact", "bumper", "ground"), 1);
    EXPECT_EQ(CountReports("contact", "car", "ground"), 1);
    // The ground's report is counted under bumper, the collider it touched, while its party is
    // car, the object that carries the body.
    EXPECT_EQ(CountReports("contact", "ground", "bumper"), 1);
    for (auto& r : Reports()) {
        if (r.self == "ground") {
            EXPECT_EQ(r.party, "car");
        }
    }
}

TEST(ContactReports, StaticCollidersNeverReportToEachOther) {
    PhysicsFixture f;
    f.Ground();
    // The crate reaches down to y = -0.1, so the two do overlap and the empty list is not due to
    // distance.
    f.Box("crate", {0, 0.4f, 0}, {1, 1, 1});  // overlapping the ground, both static
    f.Frames(30);
    EXPECT_TRUE(Reports().empty());
}

namespace {
// Destroys the other party on contact.
class Crusher : public Behaviour {
public:
    // Destroying inside the callback does not remove the object at once; it lasts until the end of
    // the frame, so the remaining reports can still reach it.
    void OnContactBegin(const Collision& c) override { GetScene().Destroy(*c.object); }
};
}  // namespace

TEST(ContactReports, BothSidesHearOfATouchEvenWhenOneDestroysTheOtherAndNothingDangles) {
    PhysicsFixture f;
    auto& ground = f.Ground();
    ground.AddComponent<Crusher>();
    auto& box = f.Box("box", {0, 1, 0}, {1, 1, 1});
    f.Body(box);
    // The Ref becomes empty when the object is gone. The plain reference box must not be used
    // after the frames below.
    Ref<SceneObject> ref(&box);
    auto& world = f.scene().Module<PhysicsWorld>();
    EXPECT_EQ(world.ColliderCount(), 2);
    f.Frames(60);
    EXPECT_FALSE(ref);
    // The crusher ran first (the ground has the lower id); the box, removed only at the end of
    // the frame, still heard of the contact, once.
    EXPECT_EQ(CountReports("contact", "box", "ground"), 1);
    // The ground's collider is the one that is left. The box took its collider and its body out of
    // the world when it was destroyed.
    EXPECT_EQ(world.ColliderCount(), 1);
    EXPECT_EQ(world.BodyCount(), 0);
    f.Frames(5);  // still steps fine
}

TEST(TriggerReports, EnterAndLeaveOnceToBothSides) {
    PhysicsFixture f;
    auto& volume = f.Box("volume", {0, 1, 0}, {2, 2, 2});
    f.ColliderOf(volume).isTrigger = true;
    auto& mover = f.Box("mover", {-4, 1, 0}, {0.5f, 0.5f, 0.5f});
    auto& rb = f.Body(mover, true);
    // Eighty steps of 0.1 carry the mover from x = -4 to 4. The volume spans -1 to 1, so it starts
    // and ends well outside.
    for (int i = 0; i < 80; ++i) {  // straight through the volume
        rb.MovePosition(rb.Position() + Vec3{0.1f, 0, 0});
        f.Frames(1);
    }
    EXPECT_EQ(CountReports("enter", "volume", "mover"), 1);
    EXPECT_EQ(CountReports("enter", "mover", "volume"), 1);
    EXPECT_EQ(CountReports("exit", "volume", "mover"), 1);
    EXPECT_EQ(CountReports("exit", "mover", "volume"), 1);
    EXPECT_EQ(CountReports("contact", "volume", "mover"), 0);
    // Enter comes before leave.
    auto at = [](const char* kind) {
        return std::find_if(Reports().begin(), Reports().end(),
                            [kind](auto& r) { return r.kind == kind && r.self == "volume"; });
    };
    // Compares positions in the report list. The counts above have shown that both reports exist,
    // so neither search ran to the end.
    EXPECT_LT(at("enter"), at("exit"));
}

TEST(TriggerReports, DynamicBodyFallsThroughATriggerAndStaticCollidersInsideOneAreReported) {
    PhysicsFixture f;
    f.Ground();
    // The water spans y -0.75 to 0.75 and so takes in the top of the ground, which is why a static
    // collider is reported too.
    auto& water = f.Box("water", {0, 0, 0}, {4, 1.5f, 4});
    f.ColliderOf(water).isTrigger = true;
    auto& box = f.Box("box", {0, 3, 0}, {1, 1, 1});
    f.Body(box);
    f.Frames(120);
    EXPECT_EQ(CountReports("enter", "box", "water"), 1);
    EXPECT_EQ(CountReports("enter", "water", "box"), 1);
    EXPECT_EQ(CountReports("enter", "water", "ground"), 1);  // a trigger meets any collider
    EXPECT_EQ(CountReports("contact", "box", "ground"), 1);  // the trigger did not stop it
}

namespace {
// A collider of each kind, on a fresh object of the fixture (with a recorder).
SceneObject& Shaped(PhysicsFixture& f, const std::string& name, const std::string& kind, Vec3 position) {
    // Each kind gets its own collider type, and the recorder that the fixture's Box would
    // otherwise have added. A kind not listed below would leave the object without a collider.
    auto& o = f.scene().CreateObject(name);
    o.GetTransform().SetPosition(position);
    o.AddComponent<Quillway::Testing::Recorder>();
    if (kind == "box") o.AddComponent<BoxCollider>().size = {0.6f, 0.6f, 0.6f};
    if (kind == "sphere") o.AddComponent<SphereCollider>().radius = 0.3f;
    if (kind == "capsule") {
        auto& c = o.AddComponent<CapsuleCollider>();
        c.radius = 0.3f;
        c.height = 1.2f;
    }
    if (kind == "mesh") o.AddComponent<MeshCollider>().primitive = "Cube";
    return o;
}
}  // namespace

// A trigger only needs to know what overlaps it: whatever the shapes, however deep inside, one
// enter when the other comes within reach and one exit when it has left, for a body moved through,
// a static collider the trigger is moved over, and a body of several colliders (per collider).
TEST(TriggerReports, OverlapsOfEveryShapeHoweverDeepAreReportedOnceEachWay) {
    for (const char* kind : {"box", "sphere", "capsule", "mesh"}) {
        SCOPED_TRACE(kind);
        // Each shape gets a fresh fixture: the counts below expect exactly one report and would
        // add up if earlier ones carried over.
        PhysicsFixture f;
        // The hall spans x -3 to 3. At x = 0 the mover touches none of its sides, so a check of
        // surfaces alone would take it for having left.
        auto& hall = f.Box("hall", {0, 1, 0}, {6, 3, 6});  // far larger than what passes through
        f.ColliderOf(hall).isTrigger = true;
        auto& mover = Shaped(f, "mover", kind, {-5, 1, 0});
        auto& rb = f.Body(mover, true);
        // A hundred steps of at most 0.1 cover 10 units. The longest trip is 5, and the frames
        // left over give a false second report time to show up.
        auto pass = [&](float to) {
            for (int i = 0; i < 100; ++i) {
                Vec3 p = rb.Position();
                rb.MovePosition({p.x + std::clamp(to - p.x, -0.1f, 0.1f), p.y, p.z});
                f.Frames(1);
            }
        };
        pass(0);  // to the middle, fully inside
        EXPECT_EQ(CountReports("enter", "hall", "mover"), 1);
        EXPECT_EQ(CountReports("exit", "hall", "mover"), 0);
        pass(2.5f);  // still inside
        EXPECT_EQ(CountReports("exit", "hall", "mover"), 0);
        pass(5);  // out
        EXPECT_EQ(CountReports("exit", "hall", "mover"), 1);
        EXPECT_EQ(CountReports("exit", "mover", "hall"), 1);

        // A static trigger moved over a static collider and away again.
        Shaped(f, "crate", kind, {0, 1, 10});
        // The beam ends at z = 6.5 and the hall at z = 3, so at first the beam meets neither the
        // hall nor the crate at z = 10.
        auto& beam = f.Box("beam", {0, 1, 6}, {1, 1, 1});
        f.ColliderOf(beam).isTrigger = true;
        f.Frames(3);
        EXPECT_EQ(CountReports("enter", "beam", "crate"), 0);
        // There is no body here: the transform is set directly, and the world has to notice that a
        // static collider has moved.
        beam.GetTransform().SetPosition({0, 1, 10});
        f.Frames(3);
        EXPECT_EQ(CountReports("enter", "beam", "crate"), 1);
        EXPECT_EQ(CountReports("enter", "crate", "beam"), 1);
        beam.GetTransform().SetPosition({0, 1, 14});
        f.Frames(3);
        EXPECT_EQ(CountReports("exit", "beam", "crate"), 1);
    }

    // Only the child collider that reaches the trigger is reported, to itself and to its body.
    PhysicsFixture f;
    // A thin gate, from z = 4.75 to 5.25.
    auto& gate = f.Box("gate", {0, 1, 5}, {4, 2, 0.5f});
    f.ColliderOf(gate).isTrigger = true;
    auto& cart = f.scene().CreateObject("cart");
    cart.AddComponent<Quillway::Testing::Recorder>();
    cart.GetTransform().SetPosition({0, 1, 0});
    auto& body = f.Body(cart, true);
    f.Box("nose", {0, 1, 1}, {1, 1, 1}, 0, &cart.GetTransform());
    f.Box("tail", {0, 1, -1}, {1, 1, 1}, 0, &cart.GetTransform());
    // The cart moves 4.5 units. The nose then covers z 5 to 6 and is in the gate, while the tail
    // covers 3 to 4 and does not reach it.
    for (int i = 0; i < 45; ++i) {  // the nose reaches into the gate, the tail stops short of it
        body.MovePosition(body.Position() + Vec3{0, 0, 0.1f});
        f.Frames(1);
    }
    EXPECT_EQ(CountReports("enter", "nose", "gate"), 1);
    EXPECT_EQ(CountReports("enter", "cart", "gate"), 1);
    // The gate names the child collider that reached it, so the tail has no entry although it
    // belongs to the same body.
    EXPECT_EQ(CountReports("enter", "gate", "nose"), 1);
    EXPECT_EQ(CountReports("enter", "gate", "tail"), 0);
}

TEST(IgnoredPairs, NoContactWhileIgnoredAndANewTouchAfterwards) {
    PhysicsFixture f;
    auto& a = f.Box("a", {0, 1, 0}, {1, 1, 1});
    auto& b = f.Box("b", {0.5f, 1, 0}, {1, 1, 1});
    f.Body(a, true);
    f.Body(b, true);
    // The boxes overlap by half a unit from the start, so the pair must be ignored before the
    // first frame or a contact would already be reported.
    f.scene().Module<PhysicsWorld>().IgnoreCollision(f.ColliderOf(a), f.ColliderOf(b));
    f.Frames(10);
    EXPECT_TRUE(Reports().empty());
    // Asked with the two colliders swapped, because the pair has no order.
    EXPECT_TRUE(f.scene().Module<PhysicsWorld>().IsIgnored(f.ColliderOf(b), f.ColliderOf(a)));
    f.scene().Module<PhysicsWorld>().IgnoreCollision(f.ColliderOf(a), f.ColliderOf(b), false);
    f.Frames(10);
    // The two have overlapped all along, yet lifting the ignore counts as a new touch and is
    // reported once to each side.
    EXPECT_EQ(CountReports("contact", "a", "b"), 1);
    EXPECT_EQ(CountReports("contact", "b", "a"), 1);
}

TEST(IgnoredPairs, AnIgnoredDynamicBodyFallsThroughAndALayerMatrixOffDoesTheSame) {
    PhysicsFixture f;
    auto& ground = f.Ground(7);
    auto& ghost = f.Box("ghost", {0, 2, 0}, {1, 1, 1});
    f.Body(ghost);
    // This box and the next are let through by the layer matrix, unlike the ghost, whose single
    // pair is ignored. The name solid does not change that: it is on layer 9 like onLayer.
    auto& onLayer = f.Box("onLayer", {5, 2, 0}, {1, 1, 1}, 9);
    f.Body(onLayer);
    auto& solid = f.Box("solid", {-5, 2, 0}, {1, 1, 1}, 9);
    f.Body(solid);
    auto& world = f.scene().Module<PhysicsWorld>();
    world.IgnoreCollision(f.ColliderOf(ghost), f.ColliderOf(ground));
    world.SetLayerCollision(7, 9, false);
    // The matrix is symmetric: it was set as 7 and 9 and is read as 9 and 7.
    EXPECT_FALSE(world.LayersCollide(9, 7));
    f.Frames(60);
    EXPECT_LT(ghost.GetTransform().Position().y, -1);
    EXPECT_LT(onLayer.GetTransform().Position().y, -1);
    EXPECT_LT(solid.GetTransform().Position().y, -1);
    EXPECT_TRUE(Reports().empty());
    // Switching the layers back on catches the next body.
    world.SetLayerCollision(7, 9, true);
    // A new box is needed because the earlier ones are already below the ground.
    auto& late = f.Box("late", {10, 2, 0}, {1, 1, 1}, 9);
    f.Body(late);
    f.Frames(120);
    EXPECT_NEAR(late.GetTransform().Position().y, 0.5f, 0.05f);
}

TEST(Registration, DeactivationRemovesCollidersAndReactivationBringsThemBack) {
    PhysicsFixture f;
    auto& ground = f.Ground();
    auto& box = f.Box("box", {0, 3, 0}, {1, 1, 1});
    f.Body(box);
    f.Frames(90);
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.05f);
    auto& world = f.scene().Module<PhysicsWorld>();
    ground.SetActive(false);
    // The count drops as soon as the object is deactivated, before a frame runs; the box's
    // collider is what remains.
    EXPECT_EQ(world.ColliderCount(), 1);
    f.Frames(30);
    EXPECT_LT(box.GetTransform().Position().y, 0);
    ground.SetActive(true);
    box.GetTransform().SetPosition({0, 3, 0});  // a moved transform moves the body
    // The box has picked up speed while falling, and moving the transform does not clear it. It is
    // zeroed so that the second landing starts from rest.
    box.GetComponent<RigidBody>()->SetVelocity({});
    f.Frames(120);
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.05f);
    // One contact for each landing. The ground's return counts as a new touch, not as the old one
    // going on.
    EXPECT_EQ(CountReports("contact", "box", "ground"), 2);
}

TEST(Registration, ColliderFieldsChangedAtRunTimeAreUsed) {
    PhysicsFixture f;
    f.Ground();
    auto& box = f.Box("box", {0, 3, 0}, {1, 1, 1});
    f.Body(box);
    f.Frames(120);
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.05f);
    // Half of the new height is 1, so the box sinks half a unit into the ground and must be pushed
    // up until its centre is at y = 1.
    f.ColliderOf(box).size = {2, 2, 2};
    f.Frames(120);
    EXPECT_NEAR(box.GetTransform().Position().y, 1.0f, 0.05f);
}

TEST(Registration, ASleepingBodyWakesWhenWhatItRestsOnGoesAway) {
    PhysicsFixture f;
    auto& ground = f.Ground();
    auto& box = f.Box("box", {0, 1, 0}, {1, 1, 1});
    auto& rb = f.Body(box);
    f.Frames(300);
    // A precondition: if the body were still awake, the fall below would not show that anything
    // woke it.
    ASSERT_TRUE(rb.IsSleeping());
    ground.SetActive(false);
    f.Frames(30);
    EXPECT_LT(box.GetTransform().Position().y, 0);
}

TEST(Registration, AColliderMovedUnderABodyJoinsItAndATriggerChildFollowsItsBody) {
    PhysicsFixture f;
    auto& car = f.scene().CreateObject("car");
    car.AddComponent<Quillway::Testing::Recorder>();
    car.GetTransform().SetPosition({0, 5, 0});
    f.Body(car).useGravity = false;
    // The box is at the car's position but is not its child, so it has no body yet. Attachment
    // follows the hierarchy, not the place.
    auto& loose = f.Box("loose", {0, 5, 0}, {1, 1, 1});
    // The sensor reaches 1.5 ahead of the car and the loose box 0.5, so the sensor gets to the
    // post first.
    auto& sensor = f.Box("sensor", {0, 5, 0}, {3, 0.5f, 3}, 0, &car.GetTransform());  // reaches ahead of the box
    f.ColliderOf(sensor).isTrigger = true;
    // The post's near face is at z = 7.5 and its top at y = 5, which is half way up the loose box.
    f.Box("post", {0, 0, 8}, {1, 10, 1});  // static, in the car's way
    f.Frames(2);
    EXPECT_EQ(f.ColliderOf(loose).AttachedRigidBody(), nullptr);
    loose.GetTransform().SetParent(&car.GetTransform());
    f.Frames(2);
    EXPECT_EQ(f.ColliderOf(loose).AttachedRigidBody(), car.GetComponent<RigidBody>());
    // Two seconds at 4 units/s would take the car to z = 8. The loose box meets the post with the
    // car at about z = 7, which is why the check at the end asks for less than 8.
    car.GetComponent<RigidBody>()->SetVelocity({0, 0, 4});
    f.Frames(120);
    // The sensor reached the post with its body (and told the body's object); the loose box,
    // now part of the body, bumped into it.
    EXPECT_EQ(CountReports("enter", "sensor", "post"), 1);
    EXPECT_EQ(CountReports("enter", "car", "post"), 1);
    EXPECT_EQ(CountReports("contact", "loose", "post"), 1);
    EXPECT_LT(car.GetTransform().Position().z, 8);
}

namespace {
// Builds the same scene from scratch, lets it run, and returns the pose of each box as seven
// floats in creation order.
std::vector<float> RunStack() {
    PhysicsFixture f;
    f.Ground();
    std::vector<SceneObject*> boxes;
    // The boxes are 1.1 apart in height and each is shifted a little sideways, so they fall, touch
    // and lean on one another. Many contacts make a dependence on order more likely to show.
    for (int i = 0; i < 6; ++i) {
        auto& b =
            f.Box("b" + std::to_string(i),
                  {0.1f * static_cast<float>(i), 0.6f + 1.1f * static_cast<float>(i), 0.05f * static_cast<float>(i)},
                  {1, 1, 1});
        f.Body(b);
        boxes.push_back(&b);
    }
    f.Frames(200);
    std::vector<float> state;
    for (auto* b : boxes) {
        Vec3 p = b->GetTransform().Position();
        Quat q = b->GetTransform().Rotation();
        state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return state;
}
}  // namespace

TEST(RigidBodies, TheSameSceneEndsInTheSameStateEveryRun) {
    auto first = RunStack();
    auto second = RunStack();
    ASSERT_EQ(first.size(), second.size());
    // Exact comparison, bit for bit apart from the sign of zero. The index tells which box and
    // part differ: value 9 is 7 + 2, the z position of the second box.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "value " << i;
}

TEST(RigidBodies, NonFiniteInputsAreRefusedWithoutHarmingTheWorld) {
    PhysicsFixture f;
    LogCapture log;
    f.Ground();
    auto& box = f.Box("box", {5, 2, 0}, {1, 1, 1});
    auto& rb = f.Body(box);
    // Bad numbers come in through collider size and transform as well as through the calls below,
    // as each takes its own way into the physics world.
    auto& broken = f.Box("broken", {0, 0, 0}, {NAN, 1, INFINITY});  // placed at the origin, thin
    broken.GetTransform().SetPosition({NAN, 0, 0});
    f.Frames(2);
    const float nan = std::nanf("");
    rb.MovePosition({nan, 0, 0});
    // A quaternion of zeros has no length, so it cannot be normalised into a rotation, although
    // its numbers are finite.
    rb.MoveRotation(Quat(0, 0, 0, 0));
    rb.SetVelocity({0, nan, 0});
    rb.AddForce({INFINITY, 0, 0});
    f.Frames(120);
    Vec3 p = box.GetTransform().Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // The box still falls and lands as usual, so the refused calls left neither its pose nor its
    // velocity changed.
    EXPECT_NEAR(p.y, 0.5f, 0.05f);
    EXPECT_TRUE(log.Contains("MovePosition on 'box'", LogLevel::Error));
    RayHit hit;
    EXPECT_FALSE(Physics::Raycast(f.scene(), {5, 5, 0}, {nan, -1, 0}, 10, LayerBits::All(), hit));
    // The same ray with a sound direction does hit, so the miss above comes from the bad number
    // and not from an empty scene.
    EXPECT_TRUE(Physics::Raycast(f.scene(), {5, 5, 0}, {0, -1, 0}, 10, LayerBits::All(), hit));
    EXPECT_TRUE(Physics::SphereCastAll(f.scene(), {nan, 0, 0}, 1, Vec3::Up(), 0, LayerBits::All()).empty());
}
