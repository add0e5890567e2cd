#include "path/path_drawer.h"

#include "model/game_sounds.h"
#include "model/layer.h"
#include "model/path/path_config_data.h"
#include "model/require_config.h"
#include "path/end_segment_point.h"
#include "path/start_segment_point.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/core/time.h"
#include "platform/physics/ray_hit.h"
#include "platform/render/line_renderer.h"

namespace Quillway::Path {

QW_REGISTER_BEHAVIOUR(PathDrawer, "Quillway.Path.PathDrawer");

void PathDrawer::Start() {
    _data = Model::RequireConfig<Model::Path::PathConfigData>();
    // Without its configuration the drawer stays idle; the lookup has logged why.
    if (!_data) return;
    // The order matters: the mask comes from _data, the line drawer needs the spawned renderer,
    // and the subscriptions need the line drawer.
    InitSceneReferences();
    SpawnLineSample();
    _lineDrawer = std::make_unique<LineRendererDrawer>(_lineRenderer.Get(), _data->pointMinDistance);
    _phase = Phase::WaitForStartPoint;
    DoOnEnable();
}

void PathDrawer::InitSceneReferences() {
    cameraRaycaster = GetScene().FindFirst<ICameraRaycaster>();
    touchpad = GetScene().FindFirstIncludingInactive<Input::ImprovedTouchpad>();
    // Without this the caster's mask stays empty and no hit ever arrives.
    if (ICameraRaycaster* caster = cameraRaycaster.Get()) caster->SetLayerMask(GetLayerMask());
}

void PathDrawer::SpawnLineSample() {
    // With no template the renderer stays empty; points are still collected, only not shown.
    if (!_data->lineSample) return;
    Platform::SceneObject* line = _data->lineSample->Instantiate(GetScene(), Vec3::Zero(), Quat::Euler(90, 0, 0));
    if (line) _lineRenderer = line->GetComponentInChildren<Platform::LineRenderer>(true);
}

// The subscriptions are made once in the drawer's life; the disable step removes them.
void PathDrawer::DoOnEnable() {
    if (ICameraRaycaster* caster = cameraRaycaster.Get())
        caster->RaycastHit().Subscribe(this, &PathDrawer::OnCameraRaycastHitReact);
    if (Input::ImprovedTouchpad* pad = touchpad.Get()) {
        // Each new press starts from an empty line.
        pad->PointerDown().Subscribe(_lineDrawer.get(), &LineRendererDrawer::Reset);
        pad->PointerUp().Subscribe(this, &PathDrawer::OnTouchpadPointerUp);
        pad->PointerDown().Subscribe(this, &PathDrawer::OnTouchpadPointerDown);
    }
}

void PathDrawer::OnDisable() {
    if (ICameraRaycaster* caster = cameraRaycaster.Get())
        caster->RaycastHit().Unsubscribe(this, &PathDrawer::OnCameraRaycastHitReact);
    if (Input::ImprovedTouchpad* pad = touchpad.Get()) {
        // The line drawer is null if Start stopped for lack of configuration.
        if (_lineDrawer) pad->PointerDown().Unsubscribe(_lineDrawer.get(), &LineRendererDrawer::Reset);
        pad->PointerUp().Unsubscribe(this, &PathDrawer::OnTouchpadPointerUp);
        pad->PointerDown().Unsubscribe(this, &PathDrawer::OnTouchpadPointerDown);
    }
}

LayerBits PathDrawer::GetLayerMask() const {
    LayerBits mask;
    // The default list 7, 8, 6 gives 128 + 256 + 64 = 448.
    for (int n : _data->raycastMaskLayers) mask.Set(n);
    return mask;
}

void PathDrawer::OnCameraRaycastHitReact(const Platform::RayHit& hit) {
    Platform::SceneObject* hitObject = hit.object;
    if (!hitObject) return;
    const int layer = hitObject->Layer();
    if (_phase == Phase::Drawing) {
        if (hitObject->GetComponent<EndSegmentPoint>()) {
            // The marker's own position, not the hit point, so every path ends at the same spot.
            _lineDrawer->AddPoint(hitObject->GetTransform().Position());
            OnEndPointReached();
            return;
        }
        if (layer == static_cast<int>(Model::Layer::BlockingObject)) {
            RestartSystem(RejectReason::Blocked);
            return;
        }
    } else if (_phase == Phase::WaitForStartPoint) {
        if (hitObject->GetComponent<StartSegmentPoint>()) {
            _phase = Phase::Drawing;
            _pressedAway = false;
            PathCreationStarted.Raise();
        } else if (!_rejectedThisPress) {
            _pressedAway = true;
        }
    } else {
        return;
    }
    if (_phase != Phase::Drawing) return;
    const size_t before = _lineDrawer->Points().size();
    _lineDrawer->AddPoint(hit.point);
    // A soft scratch while the pencil moves, at most every 80 ms.
    if (_lineDrawer->Points().size() != before && Platform::Time::GameTime() - _lastScratch >= 0.08) {
        _lastScratch = Platform::Time::GameTime();
        Platform::Audio::Play(Model::GameSounds::kRouteScratch);
    }
}

void PathDrawer::OnTouchpadPointerDown() {
    _pressedAway = false;
    _rejectedThisPress = false;
}

void PathDrawer::OnTouchpadPointerUp() {
    if (_phase == Phase::Drawing) {
        RestartSystem(RejectReason::LiftedEarly);
    } else if (_phase == Phase::WaitForStartPoint && _pressedAway) {
        _pressedAway = false;
        Platform::Audio::Play(Model::GameSounds::kRouteRejected);
        PathCreationRejected.Raise(RejectReason::AwayFromStart);
    }
}

void PathDrawer::OnEndPointReached() {
    _phase = Phase::EndPointReached;
    Platform::Audio::Play(Model::GameSounds::kRouteComplete);
    Object().SetActive(false);
    PathCreated.Raise(_lineDrawer->Points());
    EndPointReached.Raise();
}

void PathDrawer::RestartSystem(RejectReason reason) {
    _phase = Phase::WaitForStartPoint;
    _pressedAway = false;
    _rejectedThisPress = true;
    _lineDrawer->Reset();
    Platform::Audio::Play(Model::GameSounds::kRouteRejected);
    PathCreationWaiting.Raise();
    PathCreationRejected.Raise(reason);
}

}  // namespace Quillway::Path
