#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/math/layer_bits.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {
struct RayHit;
}

namespace Quillway::Character {

// Looks straight ahead of a seated ally every physics step: a box swept from the ally's chest
// along its forward direction against blocking objects, interactive objects and enemies. The
// first hit is reported, so a wall or a barrel in front of an enemy hides it. The ally's
// presenter keeps it disabled until the ally is seated.
class EnemyChecker : public Platform::Behaviour {
public:
    void Awake() override { SetupLayerMask(); }
    void FixedUpdate() override;

    LayerBits Mask() const { return _mask; }

    static void Describe(Platform::TypeBuilder<EnemyChecker>& t);

    float sightDistance = 10;   // length of the sweep
    float heightOffset = 1;     // start of the sweep above the ally's origin
    Vec3 boxRayScale{1, 1, 1};  // full size of the swept box
    Platform::Event<const Platform::RayHit&> RaycastHit;

private:
    void SetupLayerMask();

    LayerBits _mask;
};

}  // namespace Quillway::Character
