// The poses drawn between steps. Each body keeps its last two samples: a dynamic body's pose after
// each step, standing for the step's end; a pose asked for by a move request (the car's, dynamic
// or kinematic), standing for the game time of the request: the car is moved frame by frame, so
// its steps' poses stand for the frames before them, not for the steps. A picture shows every body
// one step behind the game time, between the two samples; past the newer one (a frame without a
// step) the motion goes on for at most a step.
#include <algorithm>

#include "platform/core/drawn_poses.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/rigid_body.h"

namespace Quillway::Platform {

void PhysicsWorld::Impl::Teleported(BodySlot& b, Vec3 position, Quat rotation) {
    b.from = b.to = {Time::FixedTime(), position, rotation};
    b.blends = b.driven = false;
}

void PhysicsWorld::Impl::Sampled(BodySlot& b, double time, Vec3 position, Quat rotation) {
    b.from = b.to;
    b.to = {std::max(time, b.from.time), position, rotation};
    b.blends = true;
}

void PhysicsWorld::Impl::PoseForDrawing(DrawnPoses& drawn) {
    const double step = Time::FixedDeltaTime();
    const double shown = Time::GameTime() - step;
    for (auto& bp : bodies) {
        BodySlot& b = *bp;
        Transform& t = b.body->GetTransform();
        if (!b.inWorld || !b.blends) continue;
        // Moved by code since the step: the true pose is the code's.
        if (t.Version() != b.version) continue;
        const double span = b.to.time - b.from.time;
        if (span <= 1e-9) continue;
        const double u = std::clamp((shown - b.from.time) / span, 0.0, 1.0 + std::min(1.0, step / span));
        const auto f = static_cast<float>(u);
        const Vec3 p = b.from.position + (b.to.position - b.from.position) * f;
        const Quat q = Quat::Slerp(b.from.rotation, b.to.rotation, f);
        drawn.Place(t, p, q);
    }
}

}  // namespace Quillway::Platform
