/*
 * Steers the rigid body in small per-frame steps, each computed afresh from where the body is now,
 * so a push from physics is corrected on the way. Both routines share GetTargetRotation, with
 * different smoothing, and report their end through an event. They end without that event when the
 * body is gone.
 */
#include "car/car_engine.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/math/quat.h"
#include "platform/physics/rigid_body.h"

namespace Quillway::Car {

using Platform::FrameTask;
using Platform::NextFrame;

CarEngine::CarEngine(Platform::RigidBody* physicsBody, Model::Car::CarConfigData systemData)
    : _physicsBody(physicsBody), _systemData(std::move(systemData)) {}

Vec3 CarEngine::GetTargetRotation(Vec3 targetPoint, float smooth) const {
    const Platform::RigidBody& body = *_physicsBody;
    Quat rotation = body.Rotation();
    Vec3 current = rotation.EulerAngles();
    Vec3 direction = (targetPoint - body.Position()).Normalized();
    Quat look = Quat::LookRotation(direction, Vec3::Up());
    // A frame of 0.02 s with smooth = 5 gives 0.1: a level body at yaw 0 with a level point at yaw
    // 90 turns to 9 in this step, then by a tenth of what is left.
    Quat blended = Quat::Slerp(rotation, look, Platform::Time::DeltaTime() * smooth);
    return {current.x, blended.EulerAngles().y, current.z};
}

bool CarEngine::AlignedToPoint(Vec3 point) const {
    const Platform::RigidBody& body = *_physicsBody;
    Vec3 current = body.Rotation().EulerAngles();
    // Only the yaw can differ in the comparison, since pitch and roll are taken from the body
    // itself.
    float wantedYaw = Quat::LookRotation((point - body.Position()).Normalized(), Vec3::Up()).EulerAngles().y;
    return body.Rotation().EulerAngles() == Vec3{current.x, wantedYaw, current.z};
}

// The points are taken by value because the task goes on over many frames, after the caller's list
// may be gone.
FrameTask CarEngine::MoveTowardsPathRoutine(std::vector<Vec3> pathPoints, float speed) {
    float distance = 0;
    Vec3 lastTargetPoint{};
    size_t i = 0;
    while (true) {
        if (!_physicsBody) co_return;  // the car is gone
        // An empty list ends here in the first step and still raises the event.
        if (i >= pathPoints.size()) {
            LastPointReached.Raise();
            co_return;
        }
        lastTargetPoint = pathPoints[i];
        distance = Distance(_physicsBody->Position(), lastTargetPoint);
        while (distance > _systemData.minimumDistanceToFollow) {
            Platform::RigidBody& body = *_physicsBody;
            body.MovePosition(
                Mathf::MoveTowards(body.Position(), lastTargetPoint, speed * Platform::Time::DeltaTime()));
            body.MoveRotation(Quat::Euler(GetTargetRotation(lastTargetPoint, _systemData.rotationSmooth)));
            // The move request is already visible in the body's position.
            distance = Distance(body.Position(), lastTargetPoint);
            co_await NextFrame{};
            // The body may have been destroyed while the task was suspended, and the loop
            // condition does not check it.
            if (!_physicsBody) co_return;
        }
        ++i;
    }
}

FrameTask CarEngine::AlignToPointRoutine(Platform::Transform* point) {
    // The reference notices when the point is destroyed between frames, which a raw pointer kept
    // across the wait could not.
    Platform::Ref<Platform::Transform> target(point);
    while (_physicsBody && target) {
        Vec3 p = target->Position();
        // Tested before turning, so a body that already faces the point raises the event in the
        // first step.
        if (AlignedToPoint(p)) {
            AlignedToFinishPoint.Raise();
            co_return;
        }
        _physicsBody->MoveRotation(Quat::Euler(GetTargetRotation(p, _systemData.finishPointSmoothAlignment)));
        co_await NextFrame{};
    }
}

}  // namespace Quillway::Car
