#include "prototypes/cam_follower.h"

#include <stdexcept>
#include <string>

#include "flow/level_manager.h"
#include "platform/content/reflect.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "platform/render/particle_system.h"

using namespace Quillway;
using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(CamFollower, "CamFollower");

void CamFollower::Describe(TypeBuilder<CamFollower>& t) {
    t.Field("_typeCam", &CamFollower::_typeCam).Field("Target", &CamFollower::Target);
    t.Field("_distance", &CamFollower::_distance).Field("_height", &CamFollower::_height);
    t.Field("_heightDamping", &CamFollower::_heightDamping).Field("_rotationDamping", &CamFollower::_rotationDamping);
    t.Field("_vectorY", &CamFollower::_vectorY).Field("_vectorZ", &CamFollower::_vectorZ);
    t.Field("_vectorX", &CamFollower::_vectorX).Field("_vectorXFrom0", &CamFollower::_vectorXFrom0);
    t.Field("_lookAtTarget", &CamFollower::_lookAtTarget);
    t.Field("_speedMovePoint", &CamFollower::_speedMovePoint)
        .Field("_speedRotatePoint", &CamFollower::_speedRotatePoint);
    t.Field("_dropTarget", &CamFollower::_dropTarget).Field("_particleWin", &CamFollower::_particleWin);
    t.Method("SetStop", &CamFollower::SetStop);
}

void CamFollower::Awake() { _instance = this; }

void CamFollower::Start() {
    // A scene without level flow (a sandbox) has no manager; the follower then works without wins.
    if (LevelManager* manager = LevelManager::Instance()) {
        _levelManager = manager;
        manager->OnLevelWin.Subscribe(this, &CamFollower::OnLevelWin);
    }
}

void CamFollower::OnDestroy() {
    if (LevelManager* manager = _levelManager.Get()) manager->OnLevelWin.Unsubscribe(this, &CamFollower::OnLevelWin);
    _levelManager = nullptr;
}

void CamFollower::OnLevelWin() {
    if (ParticleSystem* particles = _particleWin.Get()) particles->Play();
}

void CamFollower::SetStop() {
    if (_dropTarget) Target = nullptr;
}

void CamFollower::Update() {
    // The modes and LookAtTarget dereference Target without a check of their own, so this test has
    // to stay ahead of the switch.
    if (!Target) return;
    switch (_typeCam) {
        case ::TypeCam::NotWork: break;
        case ::TypeCam::Follower: MoveFollow(); break;
        case ::TypeCam::Vector: MoveVector(); break;
        case ::TypeCam::MovePoint: MovePoint(); break;
        default:
            throw std::out_of_range("CamFollower: TypeCam value " + std::to_string(static_cast<int>(_typeCam)) +
                                    " has no mode");
    }
}

void CamFollower::MoveFollow() {
    Transform& self = GetTransform();
    const float dt = Time::DeltaTime();
    const Vec3 target = Target->Position();
    // Only yaw and height are damped. With `_rotationDamping` 0.6 and a frame of 0.02 s, the yaw
    // closes 0.012 of its gap to the target's.
    const float yaw = Mathf::LerpAngle(self.EulerAngles().y, Target->EulerAngles().y, _rotationDamping * dt);
    const float height = Mathf::Lerp(self.Position().y, target.y + _height, _heightDamping * dt);
    Vec3 position = target - Quat::Euler(0, yaw, 0) * Vec3::Forward() * _distance;
    // Replaces the height that came from the target's position with the damped one; the horizontal
    // distance to the target stays exactly `_distance`.
    position.y = height;
    self.SetPosition(position);
    LookAtTarget();
}

void CamFollower::MoveVector() {
    Transform& self = GetTransform();
    const Vec3 target = Target->Position();
    // `_vectorXFrom0` makes `_vectorX` a fixed world x, so the camera ignores sideways movement of
    // the target. `_vectorZ` is subtracted: 10 puts the goal at the target's z minus 10.
    _temp = {_vectorXFrom0 ? _vectorX : target.x + _vectorX, target.y + _vectorY, target.z - _vectorZ};
    // The frame time itself is the blend factor: at 0.02 s the camera covers 2% of the remaining
    // way, so it eases in and trails a moving target.
    self.SetPosition(Mathf::Lerp(self.Position(), _temp, Time::DeltaTime()));
    if (_lookAtTarget) LookAtTarget();
}

void CamFollower::MovePoint() {
    Transform& self = GetTransform();
    const float dt = Time::DeltaTime();
    self.SetPosition(Mathf::MoveTowards(self.Position(), Target->Position(), _speedMovePoint * dt));
    // Turn by at most the step's angle, landing exactly on the target's rotation when nearer.
    const Quat from = self.Rotation(), to = Target->Rotation();
    const float angle = Quat::Angle(from, to);
    const float step = _speedRotatePoint * dt;
    // An angle of 90 with a step of 3 turns 1/30 of the way. Equal rotations take the first
    // branch, which also keeps a zero angle out of the division.
    self.SetRotation(angle <= step ? to : Quat::Slerp(from, to, step / angle));
}

void CamFollower::LookAtTarget() {
    Transform& self = GetTransform();
    const Vec3 direction = Target->Position() - self.Position();
    // On the target itself there is no direction to look along; keep the current rotation.
    if (direction.SqrLength() > 1e-12f) self.SetRotation(Quat::LookRotation(direction, Vec3::Up()));
}
