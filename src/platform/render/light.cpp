/*
 * Registers the light and derives its direction from the object's transform, so turning the object
 * turns the light.
 */
#include "platform/render/light.h"

#include "platform/core/scene.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(Light, "Platform.Light");

Vec3 Light::Direction() const { return GetTransform().Forward().Normalized(); }

Light* Light::Main(const Scene& scene) { return scene.FindFirst<Light>(); }

}  // namespace Quillway::Platform
