#pragma once
#include <filesystem>

#include "platform/core/scene.h"
#include "platform/math/quat.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/camera.h"

namespace Quillway::RenderTest {

// A small scene: a camera above and behind the origin looking at it, a warm sun from the upper
// left, a green ground plane and a red box at the origin.
struct BasicScene {
    Platform::Camera* camera = nullptr;
    Platform::MeshRenderer* ground = nullptr;
    Platform::MeshRenderer* box = nullptr;
    Platform::Light* light = nullptr;

    explicit BasicScene(Platform::Scene& s) {
        auto& cam = s.CreateObject("Camera");
        Vec3 eye{0, 6, -10};
        cam.GetTransform().SetPosition(eye);
        cam.GetTransform().SetRotation(Quat::LookRotation(Vec3{0, 0.5f, 0} - eye));
        camera = &cam.AddComponent<Platform::Camera>();

        auto& sun = s.CreateObject("Sun");
        sun.GetTransform().SetRotation(Quat::LookRotation(Vec3{1, -1.5f, 0.4f}));
        light = &sun.AddComponent<Platform::Light>();

        auto& g = s.CreateObject("Ground");
        ground = &g.AddComponent<Platform::MeshRenderer>();
        ground->primitive = Platform::PrimitiveKind::Plane;
        ground->size = {60, 1, 60};
        ground->material.color = {0.3f, 0.8f, 0.3f, 1};

        auto& b = s.CreateObject("Box");
        b.GetTransform().SetPosition({0, 0.5f, 0});
        box = &b.AddComponent<Platform::MeshRenderer>();
        box->material.color = {0.9f, 0.15f, 0.1f, 1};
    }
};

// Colour tests that hold under any lighting: one channel clearly above the others.
inline bool Reddish(Color4 c) { return c.r > 0.35f && c.r > c.g * 1.6f && c.r > c.b * 1.6f; }
inline bool Greenish(Color4 c) { return c.g > 0.3f && c.g > c.r * 1.4f && c.g > c.b * 1.4f; }
inline bool Bluish(Color4 c) { return c.b > 0.3f && c.b > c.r * 1.4f && c.b > c.g * 1.2f; }
inline float Brightness(Color4 c) { return c.r + c.g + c.b; }

// The GL driver's workers show here while a context lives.
inline int ThreadsOfThisProcess() {
    std::error_code ec;
    int n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

}  // namespace Quillway::RenderTest
