#include "platform/scene/camera.h"

#include <cmath>

#include "platform/content/reflect.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/math/mathf.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(Camera, "Platform.Camera");

Camera* Camera::Main(const Scene& scene) {
    Camera* main = nullptr;
    scene.ForEach<Camera>(false, [&main](Camera* c) {
        // The !main test keeps the first match when several cameras are marked.
        if (!main && c->isMain) main = c;
    });
    return main;
}

float Camera::Aspect() const {
    Engine& e = Engine::Current();
    // A screen without height gives a square aspect instead of a division by zero.
    return e.ScreenHeight() > 0 ? static_cast<float>(e.ScreenWidth()) / static_cast<float>(e.ScreenHeight()) : 1.0f;
}

float Camera::VerticalFieldOfView() const {
    const float aspect = Aspect();
    if (aspect >= kFramedAspect) return fieldOfView;
    const float tanHalf = std::tan(fieldOfView * Mathf::kDeg2Rad * 0.5f) * kFramedAspect / aspect;
    return 2.0f * std::atan(tanHalf) * Mathf::kRad2Deg;
}

Ray Camera::ScreenPointToRay(Vec2 p) const {
    Engine& e = Engine::Current();
    float w = static_cast<float>(e.ScreenWidth()), h = static_cast<float>(e.ScreenHeight());
    float ndcX = 2.0f * p.x / w - 1.0f;
    float ndcY = 2.0f * p.y / h - 1.0f;
    float tanHalf = std::tan(VerticalFieldOfView() * Mathf::kDeg2Rad * 0.5f);
    Vec3 local{ndcX * tanHalf * Aspect(), ndcY * tanHalf, 1.0f};
    const Transform& t = GetTransform();
    Vec3 dir = (t.Rotation() * local).Normalized();
    Vec3 origin = t.Position() + t.Rotation() * (local * nearClip);
    return {origin, dir};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Engine& e = Engine::Current();
    const Transform& t = GetTransform();
    Vec3 local = t.Rotation().Inverse() * (world - t.Position());
    float tanHalf = std::tan(VerticalFieldOfView() * Mathf::kDeg2Rad * 0.5f);
    if (std::fabs(local.z) < 1e-6f) return {0, 0, local.z};
    float ndcX = local.x / (local.z * tanHalf * Aspect());
    float ndcY = local.y / (local.z * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * static_cast<float>(e.ScreenWidth()),
            (ndcY + 1.0f) * 0.5f * static_cast<float>(e.ScreenHeight()), local.z};
}

}  // namespace Quillway::Platform
