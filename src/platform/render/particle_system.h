#pragma once
#include <span>
#include <vector>

#include "platform/math/color4.h"
#include "platform/math/vec3.h"
#include "platform/render/renderable.h"

namespace Quillway::Platform {

// A simple particle effect: each cycle of `duration` seconds emits `burstCount` particles at its
// start and `rateOverTime` per second during it, from a sphere of `radius` around the object,
// flying off at `speed` within `spread` degrees of the object's up axis (180: every direction).
// Particles live in world space, fall with `gravity` (a multiple of 9.81 m/s^2), fade from `color`
// to `endColor` and shrink from `size` to `size * endSizeFactor`; they are drawn as camera-facing
// quads with the material's texture.
//
// Simulated in the per-frame step with game time and the seeded random source, so a run repeats
// exactly and everything stands still while the time scale is 0.
//
// Play() starts a cycle unless one is running; IsPlaying() stays true until emission has ended
// (Stop(), or the end of a non-looping cycle) and, in the latter case, the last particle has died.
// IsAlive() also counts particles still flying after Stop().
class ParticleSystem : public Renderable {
public:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
    };

    int burstCount = 12;
    float rateOverTime = 0;
    float duration = 1;
    bool loop = false;
    bool playOnAwake = true;
    float lifetime = 0.8f;
    float lifetimeVariation = 0.25f;  // fraction of lifetime, +-
    float speed = 4;
    float speedVariation = 0.3f;  // fraction of speed, +-
    float size = 0.25f;
    float endSizeFactor = 0.3f;
    Color4 color{1, 0.85f, 0.3f, 1};
    Color4 endColor{1, 0.4f, 0.1f, 0};
    float gravity = 1;
    float spread = 180;
    float radius = 0;
    int maxParticles = 1000;

    void Play();
    void Stop();   // stops emitting; flying particles live out their time
    void Clear();  // removes every particle
    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    void Emit(int count);

    std::span<const Particle> Particles() const { return particles_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    // The colour and size of a particle at its age.
    Color4 ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    // One step of the simulation; the per-frame step calls it with the frame's game time.
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Describe(TypeBuilder<ParticleSystem>& t);

private:
    int PeakCount() const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
};

}  // namespace Quillway::Platform
