/*
 * Spawns particles in bursts and at a steady rate, ages and moves them, and works out their look
 * from their age. Play starts a cycle and emits the first burst; Update then drives Simulate each
 * frame, which first advances the living particles and then emits new ones. `emitting_` says
 * whether the cycle still spawns, while `playing_` lasts until the final particle has died. Stop
 * ends both but leaves living particles to run out; Clear removes them.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(ParticleSystem, "Platform.ParticleSystem");

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Base<Renderable>();
    t.Field("burstCount", &ParticleSystem::burstCount).Field("rateOverTime", &ParticleSystem::rateOverTime);
    t.Field("duration", &ParticleSystem::duration).Field("loop", &ParticleSystem::loop);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake).Field("lifetime", &ParticleSystem::lifetime);
    t.Field("lifetimeVariation", &ParticleSystem::lifetimeVariation).Field("speed", &ParticleSystem::speed);
    t.Field("speedVariation", &ParticleSystem::speedVariation).Field("size", &ParticleSystem::size);
    t.Field("endSizeFactor", &ParticleSystem::endSizeFactor).Field("color", &ParticleSystem::color);
    t.Field("endColor", &ParticleSystem::endColor).Field("gravity", &ParticleSystem::gravity);
    t.Field("spread", &ParticleSystem::spread).Field("radius", &ParticleSystem::radius);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Method("Play", &ParticleSystem::Play).Method("Stop", &ParticleSystem::Stop);
}

void ParticleSystem::Play() {
    // Has no effect while particles of a finished cycle are still alive, since `playing_` is still
    // set then.
    if (playing_) return;
    playing_ = emitting_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    // Room for about the most particles alive at once, so the frames of the cycle do not grow the
    // list (it keeps its capacity across plays).
    particles_.reserve(static_cast<size_t>(std::max(0, std::min(maxParticles, PeakCount()))));
    Emit(burstCount);
}

// An estimate for reserving, not a limit. A looping system with burst 10, rate 20, duration 1,
// lifetime 1 and no variation gives 10 * 2 + 25 + 2 = 47.
int ParticleSystem::PeakCount() const {
    const float longest = std::max(0.01f, lifetime * (1.0f + std::fabs(lifetimeVariation)));
    // Bursts overlap when particles outlive the cycle: with a longest life of 1.5 and a duration
    // of 1, up to three are counted.
    const int bursts = loop && duration > 0 ? static_cast<int>(std::ceil(longest / duration)) + 1 : 1;
    // A quarter more than the rate gives: a step emits what its whole time is owed.
    const float flowing = std::max(0.0f, rateOverTime) * longest * 1.25f;
    return std::max(0, burstCount) * bursts + static_cast<int>(std::ceil(flowing)) + 2;
}

void ParticleSystem::Stop() { playing_ = emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Stop();
    Clear();
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

void ParticleSystem::Emit(int count) {
    const Transform& t = GetTransform();
    Vec3 origin = t.Position();
    Quat rotation = t.Rotation();
    // Spread is the cone's half angle around the object's y axis: 0 sends everything straight
    // along it, 180 in all directions.
    float cosSpread = std::cos(Mathf::Clamp(spread, 0.0f, 180.0f) * Mathf::kDeg2Rad);
    int room = std::max(0, maxParticles - ParticleCount());
    // Particles beyond maxParticles are dropped, not postponed.
    count = std::min(count, room);
    if (count <= 0) return;
    if (const size_t need = particles_.size() + static_cast<size_t>(count); need > particles_.capacity())
        particles_.reserve(std::max(need, 2 * particles_.capacity()));
    for (int i = 0; i < count; ++i) {
        // Drawing the cosine evenly, rather than the angle, spreads directions evenly over the
        // cone's cap instead of crowding them at its axis.
        float cosTheta = Random::Range(cosSpread, 1.0f);
        float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        float phi = Random::Range(0.0f, 2.0f * Mathf::kPi);
        Vec3 dir = rotation * Vec3{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        Particle p;
        p.position = origin + dir * (radius * Random::Value());
        p.velocity = dir * (speed * (1.0f + speedVariation * Random::Range(-1.0f, 1.0f)));
        // The floor keeps the lifetime above zero even with a large variation, as ColorOf and
        // SizeOf divide by it.
        p.lifetime = std::max(0.01f, lifetime * (1.0f + lifetimeVariation * Random::Range(-1.0f, 1.0f)));
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    Vec3 fall{0, -9.81f * gravity * dt, 0};
    // One pass: each particle ages, the living move and close up in their order.
    size_t kept = 0;
    for (Particle& p : particles_) {
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += fall;
        p.position += p.velocity * dt;
        // `kept` never passes the particle being read, so compacting in place overwrites no unread
        // one.
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    // Emission follows the pass above, so new particles keep age 0 and their starting place for
    // this step.
    if (emitting_) {
        float before = cycleTime_;
        cycleTime_ += dt;
        // Counts only the part of the step inside the cycle: with duration 1, a step of 0.25 from
        // 0.9 emits for 0.1.
        float emitFor = std::min(cycleTime_, std::max(duration, 0.0f)) - before;
        if (rateOverTime > 0 && emitFor > 0) {
            emitCarry_ += rateOverTime * emitFor;
            int n = static_cast<int>(emitCarry_);
            // The fraction carries over: at rate 10, steps of 0.25 emit 2, then 3, rather than
            // losing half a particle each time.
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
        }
        if (cycleTime_ >= duration) {
            // A zero duration ends emission even when looping, which also keeps fmod from dividing
            // by zero.
            if (loop && duration > 0) {
                // Keeps the overshoot so the rhythm does not drift: 1.15 with duration 1 continues
                // at 0.15.
                cycleTime_ = std::fmod(cycleTime_, duration);
                Emit(burstCount);
            } else {
                emitting_ = false;
            }
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Color4 ParticleSystem::ColorOf(const Particle& p) const {
    float k = Mathf::Clamp01(p.age / p.lifetime);
    return {Mathf::Lerp(color.r, endColor.r, k), Mathf::Lerp(color.g, endColor.g, k),
            Mathf::Lerp(color.b, endColor.b, k), Mathf::Lerp(color.a, endColor.a, k)};
}

float ParticleSystem::SizeOf(const Particle& p) const {
    float k = Mathf::Clamp01(p.age / p.lifetime);
    // With size 2 and endSizeFactor 0.5, a particle halfway through its life measures 1.5.
    return size * Mathf::Lerp(1.0f, endSizeFactor, k);
}

}  // namespace Quillway::Platform
