#pragma once
#include <vector>

#include "model/car/car_config_data.h"
#include "platform/core/event.h"
#include "platform/core/frame_task.h"
#include "platform/core/ref.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {
class RigidBody;
class Transform;
}  // namespace Quillway::Platform

namespace Quillway::Car {

// The car's motion, only ever through its rigid body's move and turn requests: driving through a
// list of world points, and turning on the spot until it faces a point. Each motion is a frame
// task that the presenter starts on its own object and stops; the first step runs at once, the
// others once per frame on the scaled frame time, so a time scale of 0 moves and turns nothing.
// Only the yaw is ever steered: whatever pitch and roll the physics gave the body stays.
class CarEngine {
public:
    CarEngine(Platform::RigidBody* physicsBody, Model::Car::CarConfigData systemData);

    // Drives toward each point in turn; a point counts as reached within minimumDistanceToFollow,
    // and points already in range are passed over in the same step. Raises LastPointReached after
    // the last one.
    Platform::FrameTask MoveTowardsPathRoutine(std::vector<Vec3> pathPoints, float speed);
    // Turns until the body faces the point (read afresh every step), then raises
    // AlignedToFinishPoint.
    Platform::FrameTask AlignToPointRoutine(Platform::Transform* point);

    Platform::Event<> LastPointReached;
    Platform::Event<> AlignedToFinishPoint;

private:
    // Euler angles of the next turn step toward the point: the body's pitch and roll, and the yaw
    // of a slerp toward the look rotation by frame time * smooth.
    Vec3 GetTargetRotation(Vec3 targetPoint, float smooth) const;
    bool AlignedToPoint(Vec3 point) const;

    Platform::Ref<Platform::RigidBody> _physicsBody;
    Model::Car::CarConfigData _systemData;
};

}  // namespace Quillway::Car
