#pragma once
#include <memory>
#include <vector>

#include "input/improved_touchpad.h"
#include "path/i_camera_raycaster.h"
#include "path/line_renderer_drawer.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/math/layer_bits.h"

namespace Quillway::Platform {
class LineRenderer;
struct RayHit;
}  // namespace Quillway::Platform

namespace Quillway::Model::Path {
class PathConfigData;
}

namespace Quillway::Path {

// Turns the camera ray caster's hits under the held finger into the level's path: drawing
// starts on a StartSegmentPoint, follows the finger over the path layers and ends on an
// EndSegmentPoint, when the finished list is reported once and the drawer switches itself off.
// Lifting the finger or touching a blocking object throws the attempt away. It counts no game
// time, so it works while the level is frozen. Its line object is separate from its own object
// and stays visible after the drawer is switched off.
class PathDrawer : public Platform::Behaviour {
public:
    enum class Phase : int32_t { WaitForStartPoint = 0, Drawing = 1, EndPointReached = 2 };
    // Why a stroke was thrown away, for the player's feedback.
    enum class RejectReason : int32_t { AwayFromStart = 0, Blocked = 1, LiftedEarly = 2 };

    // Scene references, replaced during set-up by the ones found in the scene.
    Platform::Ref<ICameraRaycaster> cameraRaycaster;
    Platform::Ref<Input::ImprovedTouchpad> touchpad;

    // The drawer's own point list (not a copy), raised once when the end marker is reached.
    Platform::Event<const std::vector<Vec3>&> PathCreated;
    Platform::Event<> EndPointReached;
    Platform::Event<> PathCreationStarted;
    Platform::Event<> PathCreationWaiting;
    // Beside PathCreationWaiting: raised right after it when a drawn stroke is thrown away
    // (Blocked, LiftedEarly), and alone when a finger that pressed away from the start marker,
    // and never reached it, is lifted (AwayFromStart).
    Platform::Event<RejectReason> PathCreationRejected;

    void Start() override;
    void OnDisable() override;

    Phase CurrentPhase() const { return _phase; }
    // Nullptr until set-up has run.
    const LineRendererDrawer* LineDrawer() const { return _lineDrawer.get(); }
    Platform::LineRenderer* Line() const { return _lineRenderer.Get(); }

    static void Describe(Platform::TypeBuilder<PathDrawer>& t) {
        t.Field("cameraRaycaster", &PathDrawer::cameraRaycaster).Field("touchpad", &PathDrawer::touchpad);
    }

private:
    void InitSceneReferences();
    void SpawnLineSample();
    void DoOnEnable();
    LayerBits GetLayerMask() const;
    void OnCameraRaycastHitReact(const Platform::RayHit& hit);
    void OnTouchpadPointerDown();
    void OnTouchpadPointerUp();
    void OnEndPointReached();
    void RestartSystem(RejectReason reason);

    const Model::Path::PathConfigData* _data = nullptr;
    Platform::Ref<Platform::LineRenderer> _lineRenderer;
    Phase _phase = Phase::WaitForStartPoint;
    bool _pressedAway = false;        // the held finger's rays met the ground but not the start marker
    bool _rejectedThisPress = false;  // one reason per press
    double _lastScratch = -1;         // game time of the pencil's last scratch sound
    std::unique_ptr<LineRendererDrawer> _lineDrawer;
};

}  // namespace Quillway::Path
