#pragma once
#include <vector>

#include "combat/i_decal_placer.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {
class Renderable;
class Template;
class Texture;
}  // namespace Quillway::Platform

namespace Quillway::Component {

// Lays a mark on the ground under its object: a short ray finds the ground, and a copy of the
// decal template is laid flat there, turned at random about its own axis, scaled, and given
// one of the `decal` textures at random and the `color` tint on a material of its own. No
// ground within `distanceMax`: no mark. Decals stay for the rest of the level.
class DecalPlacer : public Platform::Behaviour, public IDecalPlacer {
public:
    void PlaceDecalOnHitPoint() override;

    static void Describe(Platform::TypeBuilder<DecalPlacer>& t);

    const Platform::Template* decalTemplate = nullptr;  // authored; carries a renderer
    float heightOffset = 0;                             // lifts the decal above the hit point
    std::vector<const Platform::Texture*> decal;        // authored: the images a decal can show
    std::vector<int> color{1, 1, 1, 255};               // RGBA, each 0 to 255
    Vec3 direction{0, -1, 0};                           // of the search ray
    float distanceMax = 1.0f;                           // length of the search ray
    float scaleMultiplier = 2.0f;                       // applied to the copy's local scale

private:
    void Place(Vec3 position);
    Quat GetRotation() const;
    void SetupMaterial(Platform::Renderable& renderer) const;
    const Platform::Texture* GetDecalTexture() const;
};

}  // namespace Quillway::Component
