#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/math/vec3.h"
#include "prototypes/type_cam.h"

namespace Quillway::Platform {
class ParticleSystem;
template <class T>
class TypeBuilder;
}  // namespace Quillway::Platform

class LevelManager;

// A stand-alone follow camera from the prototype: each frame it chases `Target` in the mode
// `_typeCam` (behind it with damping, toward a fixed offset, or straight at its pose) and plays
// `_particleWin` when the level manager reports a win. It acts only on its own object; without a
// target it does nothing. `Instance` is the follower created last.
class CamFollower : public Quillway::Platform::Behaviour {
public:
    Quillway::Platform::Ref<Quillway::Platform::Transform> Target;

    static CamFollower* Instance() { return _instance.Get(); }

    // Write-only mode switch.
    void TypeCam(::TypeCam value) { _typeCam = value; }
    // Lets go of the target (which stops every mode) when `_dropTarget` is set.
    void SetStop();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Throws std::out_of_range for a mode no branch handles.
    void Update() override;

    static void Describe(Quillway::Platform::TypeBuilder<CamFollower>& t);

private:
    void OnLevelWin();
    void MoveFollow();
    void MoveVector();
    void MovePoint();
    void LookAtTarget();

    ::TypeCam _typeCam = ::TypeCam::NotWork;
    float _distance = 2;
    float _height = 2;
    float _heightDamping = 2;
    float _rotationDamping = 0.6f;
    float _vectorY = 10;
    float _vectorZ = 10;
    float _vectorX = 0;
    bool _vectorXFrom0 = false;
    bool _lookAtTarget = false;
    float _speedMovePoint = 0;
    float _speedRotatePoint = 0;
    bool _dropTarget = false;
    Quillway::Platform::Ref<Quillway::Platform::ParticleSystem> _particleWin;
    Quillway::Vec3 _temp;
    // The manager whose OnLevelWin this follower listens to; left on destruction, so a win
    // raised after the camera is gone never reaches it.
    Quillway::Platform::Ref<LevelManager> _levelManager;

    static inline Quillway::Platform::Ref<CamFollower> _instance;
};
