#pragma once
#include <memory>

namespace Quillway::Platform {
class Scene;
}

namespace Quillway::Bench {

// A bare Bullet world holding the same colliders as a scene at one moment: same shapes, poses,
// layers and collision matrix, dynamic, kinematic and static as in the game, triggers without
// contact response. Stepping it is the cost of Bullet alone for that world, without the engine's
// bookkeeping (syncing bodies, writing poses back, collecting reports) or any game code.
// Each collider is its own Bullet object (a body with several colliders becomes several bodies).
// Pairs follow the world's rules (static colliders meet only triggers) and static colliders sleep,
// as in the world. Trigger pairs get Bullet's own contact generation, or with `overlapTriggers`
// what the world gives them: triggers as ghost objects, their candidates tested after each step.
class BulletMirror {
public:
    explicit BulletMirror(Platform::Scene& scene, bool overlapTriggers = false);
    ~BulletMirror();
    void Step(float dt);
    int Objects() const;
    int DynamicBodies() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Quillway::Bench
