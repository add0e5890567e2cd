// Drawn poses: bodies the physics moves are drawn between their last two steps, a view follows
// them there, and nothing the logic reads ever sees it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "physics_fixture.h"
#include "platform/core/drawn_poses.h"
#include "platform/core/state_hash.h"
#include "platform/core/time.h"
#include "platform/physics/physics_world.h"

using namespace Quillway;
using namespace Quillway::Platform;
using namespace Quillway::Testing;

namespace {

// Drives its body frame by frame at a steady speed, the way the car follows its route.
class Driver : public Behaviour {
public:
    Vec3 velocity{6, 0, 0};
    void Update() override {
        auto* rb = GetComponent<RigidBody>();
        rb->MovePosition(rb->Position() + velocity * Time::DeltaTime());
    }
};

// What a picture of this frame would show of `t`.
Vec3 Drawn(Scene& scene, const Transform& t) {
    const DrawnPoses::Scope scope(scene.PrepareDrawnPoses());
    return t.Position();
}

}  // namespace

TEST(DrawnPoses, AFallingBodyIsDrawnBetweenItsLastTwoStepsAndAFollowerKeepsToIt) {
    PhysicsFixture f;
    auto& box = f.Box("box", {0, 50, 0}, {1, 1, 1});
    auto& rb = f.Body(box);
    auto& eye = f.scene().CreateObject("eye");
    eye.GetTransform().SetPosition({0, 55, -10});
    auto& world = f.scene().Module<PhysicsWorld>();
    f.Frames(3);
    float before = box.GetTransform().Position().y;  // the pose after the last step so far
    int steps = world.StepCount();
    int checked = 0;
    for (int i = 0; i < 30; ++i) {
        f.Frames(1);
        const int stepped = world.StepCount() - steps;
        steps = world.StepCount();
        Transform& t = box.GetTransform();
        const Vec3 truePose = t.Position();
        const unsigned version = t.Version();
        if (stepped == 1) {
            // One step behind the game time: the fraction of the step since the last one.
            const double u = (Time::GameTime() - Time::FixedTime()) / Time::FixedDeltaTime();
            const float expected = before + (truePose.y - before) * static_cast<float>(u);
            f.scene().Drawn().Follow(eye.GetTransform(), t);
            const DrawnPoses::Scope scope(f.scene().PrepareDrawnPoses());
            EXPECT_NEAR(t.Position().y, expected, 1e-4f) << "frame " << i << " fraction " << u;
            EXPECT_NEAR(eye.GetTransform().Position().y, 55 + (expected - truePose.y), 1e-4f);
            EXPECT_EQ(rb.Position(), truePose);  // the body itself still says where it is
            ++checked;
        }
        // Put back exactly, and not as a move.
        EXPECT_EQ(t.Position().y, truePose.y);
        EXPECT_EQ(t.Version(), version);
        EXPECT_EQ(eye.GetTransform().Position().y, 55);
        if (stepped > 0) before = truePose.y;
    }
    EXPECT_GT(checked, 20);
}

// A teleport is drawn where it lands, not swept from where the falling body was.
TEST(DrawnPoses, TeleportsAreNotBlended) {
    for (const std::string how : {"reset", "spawn", "parented"}) {
        SCOPED_TRACE(how);
        PhysicsFixture f;
        auto& holder = f.scene().CreateObject("holder");
        holder.GetTransform().SetPosition({30, 0, 0});
        auto& box = f.Box("box", {0, 40, 0}, {1, 1, 1});
        f.Body(box);
        f.Frames(10);
        SceneObject* moved = &box;
        if (how == "reset") {
            box.GetTransform().SetPosition({-20, 5, 0});
        } else if (how == "spawn") {
            moved = &f.Box("late", {-20, 5, 0}, {1, 1, 1});
            f.Body(*moved);
        } else {
            box.GetTransform().SetParent(&holder.GetTransform());
            holder.GetTransform().SetPosition({-20, 5, 0});
        }
        for (int i = 0; i < 2; ++i) {
            f.Frames(1);
            // Within a step's fall of the true pose, never on the way from the old place.
            const Vec3 truePose = moved->GetTransform().Position();
            EXPECT_LT(Distance(Drawn(f.scene(), moved->GetTransform()), truePose), 0.2f) << "frame " << i;
        }
    }
}

// The drawn car moves every frame, by the same length, at full speed and in the boss's slow
// motion; its true pose moves only at the steps (not in one frame of six, in three of four).
TEST(DrawnPoses, ABodyDrivenEachFrameIsDrawnMovingEvenly) {
    for (const auto& [factor, kinematic] : {std::pair{1.0f, false}, {0.3f, false}, {1.0f, true}, {0.3f, true}}) {
        SCOPED_TRACE(std::to_string(factor) + (kinematic ? " kinematic" : " dynamic"));
        PhysicsFixture f;
        auto& car = f.Box("car", {0, 1, 0}, {1, 1, 1});
        f.Body(car, kinematic).useGravity = false;
        car.AddComponent<Driver>();
        Time::SetSlowMotionFactor(factor);
        f.Frames(12);
        Vec3 last = Drawn(f.scene(), car.GetTransform());
        const float expected = 6 * Time::DeltaTime();
        int trueStill = 0;
        Vec3 lastTrue = car.GetTransform().Position();
        for (int i = 0; i < 60; ++i) {
            f.Frames(1);
            const Vec3 now = Drawn(f.scene(), car.GetTransform());
            EXPECT_NEAR(Distance(now, last), expected, 0.1f * expected) << "frame " << i;
            trueStill += Distance(car.GetTransform().Position(), lastTrue) < 1e-6f ? 1 : 0;
            last = now;
            lastTrue = car.GetTransform().Position();
        }
        EXPECT_GE(trueStill, factor < 1 ? 40 : 9);  // the judder the drawn pose takes away
        Time::SetSlowMotionFactor(1);
    }
}

// The same scene run with a picture's drawn poses every frame and without ends in the same state:
// poses, velocities and every report, a trigger riding a drawn body among them, and a drawn body
// set down by code after a picture.
TEST(DrawnPoses, TheLogicReadsOnlyTheTruePoses) {
    auto run = [](bool drawn) {
        PhysicsFixture f;
        f.Ground();
        std::vector<SceneObject*> crates;
        for (int i = 0; i < 4; ++i) {
            crates.push_back(&f.Box("crate" + std::to_string(i), {i * 0.6f, 2.0f + i, 0}, {1, 1, 1}));
            f.Body(*crates.back());
        }
        auto& car = f.Box("car", {-6, 0.6f, 0}, {1, 1, 1});
        f.Body(car).useGravity = false;
        car.AddComponent<Driver>().velocity = {2, 0, 0};
        auto& sensor = f.Box("sensor", {-6, 0.6f, 0}, {0.5f, 0.5f, 0.5f}, 0, &car.GetTransform());
        f.ColliderOf(sensor).isTrigger = true;
        for (int i = 0; i < 240; ++i) {
            f.Frames(1);
            if (drawn) Drawn(f.scene(), car.GetTransform());
            // Moved by code right after a picture: the physics must still see the move.
            if (i == 150) crates[0]->GetTransform().SetPosition({8, 3, 0});
        }
        std::vector<std::string> reports;
        for (auto& r : Reports()) reports.push_back(r.kind + " " + r.self + " " + r.other);
        return std::make_pair(HashSceneState(f.scene(), {}), reports);
    };
    const auto plain = run(false);
    EXPECT_FALSE(plain.second.empty());
    EXPECT_EQ(run(true), plain);
}
