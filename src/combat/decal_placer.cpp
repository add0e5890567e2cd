/*
 * Casts a ray from the object to find a surface, then places, scales and tints a copy of the decal
 * template there. PlaceDecalOnHitPoint does the search and Place the rest, taking a rotation, a
 * texture and a colour from the helpers. A missing hit, template or copy ends the work without a
 * mark.
 */
#include "combat/decal_placer.h"

#include <algorithm>

#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/physics/physics.h"
#include "platform/render/renderable.h"

namespace Quillway::Component {

namespace {
// Every layer; the casts themselves skip layer 2.
constexpr LayerBits kAllLayers = LayerBits::All();

// Missing entries count as 255, so a list of three numbers gives an opaque colour. Others are
// clamped before scaling: 51 gives 0.2 and 300 gives 1.
float Channel(const std::vector<int>& color, size_t i) {
    int c = i < color.size() ? color[i] : 255;
    return static_cast<float>(std::clamp(c, 0, 255)) / 255.0f;
}
}  // namespace

void DecalPlacer::PlaceDecalOnHitPoint() {
    Vec3 dir = direction.Normalized();
    Platform::RayHit hit;
    // Start a hair behind the object: a ray that begins on the ground's surface misses it, and a
    // character standing on the ground must still leave its mark.
    constexpr float kBackOff = 0.05f;
    // The length grows by the same back-off, so the reach measured from the object stays
    // distanceMax: with 1.0, the ray is 1.05 long and starts 0.05 behind.
    if (!Platform::Physics::Raycast(GetScene(), GetTransform().Position() - dir * kBackOff, dir, distanceMax + kBackOff,
                                    kAllLayers, hit))
        return;
    // The lift is along world y, whatever the ray's direction.
    Place(hit.point + Vec3(0, heightOffset, 0));
}

void DecalPlacer::Place(Vec3 position) {
    if (!decalTemplate) return;
    Platform::SceneObject* copy = GetScene().Instantiate(*decalTemplate, position, GetRotation());
    if (!copy) return;
    Platform::Transform& t = copy->GetTransform();
    // Multiplies the template's own scale rather than replacing it: 0.5 with a multiplier of 2
    // gives 1.
    t.SetLocalScale(t.LocalScale() * scaleMultiplier);
    auto* renderer = copy->GetComponentInChildren<Platform::Renderable>(true);
    if (renderer) SetupMaterial(*renderer);
}

Quat DecalPlacer::GetRotation() const {
    return Quat::Euler(90, 0, static_cast<float>(Platform::Random::Range(0, 360)));
}

void DecalPlacer::SetupMaterial(Platform::Renderable& renderer) const {
    Platform::Material& m = renderer.MaterialInstance();
    // With no texture to choose, the template's own image stays, and the tint below still applies.
    if (const Platform::Texture* texture = GetDecalTexture()) m.mainTexture = texture;
    m.color = {Channel(color, 0), Channel(color, 1), Channel(color, 2), Channel(color, 3)};
}

const Platform::Texture* DecalPlacer::GetDecalTexture() const {
    if (decal.empty()) return nullptr;
    // The upper bound must be exclusive, as size() is one past the last index.
    return decal[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(decal.size())))];
}

void DecalPlacer::Describe(Platform::TypeBuilder<DecalPlacer>& t) {
    t.Field("decalTemplate", &DecalPlacer::decalTemplate)
        .Field("heightOffset", &DecalPlacer::heightOffset)
        .Field("decal", &DecalPlacer::decal)
        .Field("color", &DecalPlacer::color)
        .Field("direction", &DecalPlacer::direction)
        .Field("distanceMax", &DecalPlacer::distanceMax)
        .Field("scaleMultiplier", &DecalPlacer::scaleMultiplier);
}

QW_REGISTER_BEHAVIOUR(DecalPlacer, "Quillway.Component.DecalPlacer");

}  // namespace Quillway::Component
