#pragma once
#include <vector>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/math/vec3.h"
#include "platform/render/material.h"

namespace Quillway::Platform {
class Camera;
class MaterialAsset;
class Renderable;
class Template;
}  // namespace Quillway::Platform
namespace Quillway::Car {
class CarPresenter;
}
namespace Quillway::Character {
class CharacterPresenter;
}
namespace Quillway::interactiveObject {
class BarrelPresenter;
}

namespace Quillway {

// Shows that blows land: a character or the car that loses health flashes for a moment, every
// bullet's hit throws sparks (`sparkSample`), and a barrel's explosion or the car's destruction
// (the club kills it outright) shakes the camera's picture. It watches health and the barrels
// frame by frame rather than changing how they work, and moves only the drawn picture, never
// the camera the finger's rays are cast from.
class HitFeedback : public Platform::Behaviour {
public:
    static constexpr int kExecutionOrder = 2;  // after the level root gave everyone health

    const Platform::Template* sparkSample = nullptr;
    float _flashSeconds = 0.1f;   // game seconds
    float _shakeSeconds = 0.35f;  // real seconds
    float _shakeAmplitude = 0.25f;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

    // Starts a shake now (also for tests).
    void Shake(float strength = 1);
    bool Shaking() const { return _shakeLeft > 0; }
    // Whether the object is flashing now.
    bool Flashing(const Platform::SceneObject& object) const;

    static void Describe(Platform::TypeBuilder<HitFeedback>& t);

private:
    struct Flashed {
        Platform::Ref<Platform::Renderable> renderer;
        Platform::Material material;
        const Platform::MaterialAsset* shared = nullptr;
    };
    struct Watched {
        Platform::Ref<Platform::SceneObject> object;
        Platform::Behaviour* presenter = nullptr;  // valid while `object` is
        bool car = false;
        int health = 0;
        float flashLeft = 0;
        std::vector<Flashed> flashed;
    };
    struct Barrel {
        Platform::Ref<interactiveObject::BarrelPresenter> barrel;
        bool exploded = false;
    };

    int HealthOf(const Watched& w) const;
    void StartFlash(Watched& w);
    void EndFlash(Watched& w);
    void OnBulletImpact(Vec3 at);

    std::vector<Watched> _watched;
    std::vector<Platform::Renderable*> _renderers;  // StartFlash's, kept for its room
    std::vector<Barrel> _barrels;
    Platform::Ref<Platform::Camera> _camera;
    float _shakeLeft = 0;
    float _shakeStrength = 0;
    bool _subscribed = false;
};

}  // namespace Quillway
