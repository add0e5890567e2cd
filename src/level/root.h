#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/timers.h"
#include "model/car/car_config_data.h"
#include "model/character/character_config_data.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {
class Camera;
}
namespace Quillway::Path {
class PathDrawer;
class SegmentPoint;
}  // namespace Quillway::Path
namespace Quillway::Car {
class CarPresenter;
}
namespace Quillway::Camera {
class CameraPresenter;
}
namespace Quillway::Input {
class ImprovedTouchpad;
}
namespace Quillway::Tutorial {
class PencilPathDrawer;
}
namespace Quillway::Character {
class AllyPresenter;
class EnemyRunnerPresenter;
class EnemyShooterPresenter;
class BossGiantPresenter;
class AllyMark;
}  // namespace Quillway::Character

namespace Quillway {

class LevelExitBarrier;
class BossBarrierClosePoint;
class LevelCompleteVFX;

// The one behaviour of a level scene that wires the level together and runs its script: it finds
// the participants at creation (after every other behaviour woke, execution order 1), hands each
// its configuration and references, then moves the level through drawing, driving, the boss fight,
// the exit drive and the win or loss as five events arrive. A level that lacks a participant the
// script needs does not start: the root names what is missing and stops.
class Root : public Platform::Behaviour {
public:
    static constexpr int kExecutionOrder = 1;

    void Awake() override { Init(); }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnCarDestroyed();

    // Empty when the level started; otherwise the message that stopped it.
    const std::string& StopReason() const { return _stopReason; }

    static void Describe(Platform::TypeBuilder<Root>& t);

private:
    void Init();
    bool FindParticipants(Platform::Transform*& bodyTarget, Platform::Transform*& trunkTarget);
    void InitCamera();
    void InitCharactersInstances();
    void InitLocationHelpers();
    void SetupCamera(Platform::Transform* trunkTarget);
    void SetupCar();
    void SetupCharactersPresenters(Platform::Transform* bodyTarget);
    void Stop(const std::string& what);

    void OnPathCreated(const std::vector<Vec3>& path);
    void OnCarLastPointReached();
    void OnBossDeath();
    void OnBossEnteredBarrierClosePoint();
    void HidePathCreationHelperObjects();
    void ActivateCharactersAI();

    Platform::Ref<Path::PathDrawer> _pathDrawer;
    Platform::Ref<Car::CarPresenter> _carPresenter;
    Platform::Ref<Quillway::Camera::CameraPresenter> _cameraPresenter;  // not Platform::Camera
    Platform::Ref<Input::ImprovedTouchpad> touchpad;
    Platform::Ref<Platform::Camera> _camera;
    Platform::Ref<Platform::Transform> _carFinishPointToAlign;
    Platform::Ref<Platform::Transform> _cameraFinishAlignmentPoint;
    Platform::Ref<Platform::Transform> _carLevelExitPoint;
    std::vector<Platform::Ref<LevelExitBarrier>> _levelExitBarriers;
    std::vector<Platform::Ref<Character::AllyPresenter>> _allyPresenters;
    std::vector<Platform::Ref<Character::EnemyRunnerPresenter>> _runnerPresenters;
    std::vector<Platform::Ref<Character::EnemyShooterPresenter>> _shooterPresenters;
    Platform::Ref<Character::BossGiantPresenter> _bossGiantPresenter;
    std::vector<Platform::Ref<Path::SegmentPoint>> _segmentPoints;
    std::vector<Platform::Ref<Character::AllyMark>> _allyMarks;
    Platform::Ref<BossBarrierClosePoint> _bossBarrierClosePoint;
    std::vector<Platform::Ref<LevelCompleteVFX>> _levelCompleteVFXes;
    Platform::Ref<Tutorial::PencilPathDrawer> _pencilPathDrawer;
    bool _bossDead = false;
    std::unique_ptr<Timers> _timers;
    // The level's own copies of the figures, with the garage's upgrades applied; the cached
    // configuration assets stay as loaded. Presenters keep references into them.
    Model::Car::CarConfigData _carData;
    Model::Character::CharacterConfigData _characterData;

    bool _ready = false;  // start-up completed; the handlers may be subscribed
    bool _subscribed = false;
    std::string _stopReason;
};

}  // namespace Quillway
