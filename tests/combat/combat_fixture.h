#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "character/i_shooter_animation_system.h"
#include "combat/i_damageable.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/math/vec3.h"

namespace QuillwayTest {

// A body that counts what is done to it.
class Target : public Quillway::Platform::Behaviour, public Quillway::Character::IDamageable {
public:
    int hits = 0;
    int damage = 0;
    int kills = 0;
    void TakeDamage(int d) override {
        ++hits;
        damage += d;
    }
    void Kill() override { ++kills; }
};

class CountingShooterAnimation : public Quillway::Character::IShooterAnimationSystem {
public:
    int shots = 0;
    void Idle() override {}
    void Run() override {}
    void Attack() override {}
    void Stop() override {}
    void IdleAim() override {}
    void Shoot() override { ++shots; }
};

// A box on a layer, static unless `body` says otherwise ("kinematic", "dynamic").
Quillway::Platform::SceneObject& MakeBox(Quillway::Platform::Scene& scene, const std::string& name, int layer,
                                         Quillway::Vec3 position, Quillway::Vec3 size, const std::string& body = "");
// A template held by the test, built from JSON objects.
std::unique_ptr<Quillway::Platform::Template> MakeTemplate(const std::string& path, nlohmann::json objects);
// A bullet template: a small kinematic sphere with the given sinking speed.
nlohmann::json BulletObjects(float heightReductionSpeed);

}  // namespace QuillwayTest
