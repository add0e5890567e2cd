#pragma once
#include "input/i_improved_touchpad.h"
#include "path/i_camera_raycaster.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/math/layer_bits.h"

namespace Quillway::Platform {
class Camera;
}

namespace Quillway::Path {

// Casts a ray from the camera through the finger every frame in which the touch pad is held,
// and reports the nearest hit on the layers of its mask. It assumes one finger: the platform's
// single pointer position is used, without checking that it lies on the pad. The mask starts
// empty, so nothing is hit until the path drawer sets it.
class CameraRaycaster : public Platform::Behaviour, public ICameraRaycaster {
public:
    // Called by the camera presenter before the first frame.
    void Init(Platform::Camera* camera, Input::IImprovedTouchpad* touchpad);
    void SetLayerMask(LayerBits mask) override { _mask = mask; }
    Platform::Event<const Platform::RayHit&>& RaycastHit() override { return _raycastHit; }
    LayerBits Mask() const { return _mask; }

    void Update() override;

    static void Describe(Platform::TypeBuilder<CameraRaycaster>&) {}

private:
    void Cast();

    Platform::Ref<Platform::Camera> _camera;
    Platform::Ref<Input::IImprovedTouchpad> _touchpad;
    Platform::Event<const Platform::RayHit&> _raycastHit;
    LayerBits _mask;
};

}  // namespace Quillway::Path
