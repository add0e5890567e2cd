/*
 * Polls the touch pad each frame and, while it is held, turns the pointer position into a ray
 * through the scene and raises an event for a hit.
 */
#include "path/camera_raycaster.h"

#include "platform/engine/engine.h"
#include "platform/input/input_driver.h"
#include "platform/physics/physics.h"
#include "platform/scene/camera.h"

namespace Quillway::Path {

QW_REGISTER_BEHAVIOUR(CameraRaycaster, "Quillway.Path.CameraRaycaster");

void CameraRaycaster::Init(Platform::Camera* camera, Input::IImprovedTouchpad* touchpad) {
    _camera = camera;
    _touchpad = touchpad;
}

void CameraRaycaster::Update() {
    // Before Init there is nothing to cast through.
    Input::IImprovedTouchpad* pad = _touchpad.Get();
    if (pad && pad->PointerHolding()) Cast();
}

void CameraRaycaster::Cast() {
    Platform::Camera* camera = _camera.Get();
    // The camera is held by Ref and may be gone by now, so it is checked on every cast.
    if (!camera || !Platform::Engine::HasCurrent()) return;
    Vec2 pointer = Platform::Engine::Current().Service<Platform::InputDriver>().PointerPosition();
    Platform::Ray ray = camera->ScreenPointToRay(pointer);
    Platform::RayHit hit;
    if (!Platform::Physics::Raycast(GetScene(), ray.origin, ray.direction, Platform::Physics::kInfinity, _mask, hit))
        return;
    // The hit is a local passed by reference, so subscribers must copy what they keep.
    _raycastHit.Raise(hit);
}

}  // namespace Quillway::Path
