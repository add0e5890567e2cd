#pragma once
#include "platform/core/behaviour.h"
#include "platform/math/color4.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

class Scene;

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A perspective camera on a scene object; it looks along its object's forward (+z) axis.
// Screen points are in pixels with (0, 0) at the bottom left of the screen, as the pointer
// reports them; the screen size is the engine's (known headless too).
class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 500.0f;
    bool isMain = true;
    Color4 background{0.55f, 0.78f, 0.95f, 1};
    // Moves only the drawn picture, in the camera's own axes (a shake): rays and screen points
    // keep the camera's true pose, so the finger still meets the ground under it.
    Vec3 shakeOffset{0, 0, 0};

    // The scene's main camera: the first active camera marked main, or nullptr.
    static Camera* Main(const Scene& scene);

    // The ray from the near plane through a screen point in pixels.
    Ray ScreenPointToRay(Vec2 screenPixels) const;
    // Screen pixels (x, y) and the distance in front of the camera (z; negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    float Aspect() const;
    // The levels are framed for this aspect (width / height). A taller screen sees the same width
    // and more above and below: the vertical field of view actually used grows to keep it.
    static constexpr float kFramedAspect = 9.0f / 16.0f;
    float VerticalFieldOfView() const;

    template <class B>
    static void Describe(B& t) {
        t.Field("fieldOfView", &Camera::fieldOfView).Field("nearClip", &Camera::nearClip);
        t.Field("farClip", &Camera::farClip).Field("isMain", &Camera::isMain).Field("background", &Camera::background);
    }
};

}  // namespace Quillway::Platform
