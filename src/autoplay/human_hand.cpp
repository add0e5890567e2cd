#include "autoplay/human_hand.h"

#include <algorithm>
#include <cmath>

#include "character/character_presenter.h"
#include "model/layer.h"
#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/core/scene.h"
#include "platform/math/mathf.h"
#include "tutorial/pencil_path_drawer.h"

namespace Quillway::Autoplay {

using namespace Platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTwoPi = 6.2831853f;
// The finger lands on a marker as on a button, and drifts only once on its way.
constexpr float kMarkerCalm = 1.5f;
// An aim this close (degrees) is on target; one that falls this far behind a moving target is
// noticed and dragged again, after a reaction.
constexpr float kOnTarget = 1.5f;
constexpr float kNoticed = 10;
// Each thrown-away line makes the next one this much steadier.
constexpr float kCare = 0.6f;

// The pencil's demonstration: the position keys of its draw clip, or none.
const std::vector<AnimationVec3Key>* PencilKeys(Scene& scene) {
    auto* pencil = scene.FindFirstIncludingInactive<Tutorial::PencilPathDrawer>();
    Animator* animator = pencil ? pencil->animator.Get() : nullptr;
    if (!animator || !animator->controller) return nullptr;
    for (const AnimatorState& state : animator->controller->states) {
        if (state.name != "Draw" || !state.clip) continue;
        for (const AnimationTrack& track : state.clip->tracks)
            if (track.path.empty() && track.position.size() >= 2) return &track.position;
    }
    return nullptr;
}

struct Bend {
    size_t segment;
    float along;
    Vec3 at;
};

}  // namespace

HumanHand::HumanHand(const PlayerModel& model, uint64_t seed) : _model(model), _random(seed) {}

float HumanHand::Uniform(float lo, float hi) {
    const double unit = static_cast<double>(_random() >> 11) * 0x1.0p-53;
    return lo + static_cast<float>(unit) * (hi - lo);
}

// Box-Muller from two uniforms, so the draws are the same with every standard library.
float HumanHand::Normal() {
    const float u = std::max(Uniform(0, 1), 1e-7f), v = Uniform(0, 1);
    return std::sqrt(-2 * std::log(u)) * std::cos(kTwoPi * v);
}

std::vector<Vec3> HumanHand::Route(Scene& scene, Vec3 start, Vec3 end, float groundY) {
    std::vector<Vec3> route;
    const std::vector<AnimationVec3Key>* keys = PencilKeys(scene);
    if (!keys) return route;
    for (const AnimationVec3Key& k : *keys) route.push_back({k.value.x, groundY, k.value.z});
    route.front() = start;
    route.back() = end;
    float length = 0;
    for (size_t i = 1; i < route.size(); ++i) length += Distance(route[i - 1], route[i]);
    const float seconds = keys->back().time - keys->front().time;
    if (seconds > 0 && length > 0) _drawStep = length / seconds * kFrame;
    for (float& p : _phase) p = Uniform(0, kTwoPi);
    _care = std::pow(kCare, static_cast<float>(_attempt));
    const bool firstTry = _attempt++ == 0;

    std::vector<Bend> bends;
    if (firstTry && _model.allyBend > 0)
        for (auto* ally : scene.FindAll<Character::CharacterPresenter>()) {
            if (ally->Object().Layer() != static_cast<int>(Model::Layer::Ally)) continue;
            Vec3 p = ally->GetTransform().Position();
            p.y = groundY;
            Bend nearest{0, 0, p};
            float best = 1e9f;
            for (size_t i = 0; i + 1 < route.size(); ++i) {
                Vec3 a = route[i], ab = route[i + 1] - a;
                float len2 = Dot(ab, ab);
                float t = len2 > 0 ? Mathf::Clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0;
                float d = Distance(a + ab * t, p);
                if (d < best) {
                    best = d;
                    nearest = {i, t, p};
                }
            }
            // An ally on the route boards anyway; one far off is not noticed.
            if (best > 0.8f && best < _model.allyReach && Uniform(0, 1) < _model.allyBend) bends.push_back(nearest);
        }
    std::sort(bends.begin(), bends.end(), [](const Bend& x, const Bend& y) {
        return x.segment != y.segment ? x.segment > y.segment : x.along > y.along;
    });
    for (const Bend& b : bends) route.insert(route.begin() + static_cast<long>(b.segment) + 1, b.at);
    return route;
}

Vec2 HumanHand::Sway(float drawn, float total) const {
    if (_model.wobble <= 0) return {0, 0};
    const float calm = Mathf::Clamp(std::min(drawn, total - drawn) / kMarkerCalm, 0.0f, 1.0f);
    const float t = drawn / _drawStep * kFrame, p = _model.swaySeconds;
    auto sway = [&](float period, float a, float b) {
        return 0.75f * std::sin(kTwoPi * t / period + a) + 0.25f * std::sin(kTwoPi * t / (0.37f * period) + b);
    };
    return Vec2{sway(p, _phase[0], _phase[1]), sway(1.3f * p, _phase[2], _phase[3])} * (_model.wobble * _care * calm);
}

bool HumanHand::LiftsAtDriveStart(double now) {
    _last = now;
    _target = nullptr;
    if (_model.holdDelayMax <= 0) return false;
    _downAt = now + Uniform(_model.holdDelayMin, _model.holdDelayMax);
    return true;
}

void HumanHand::NewAim(double now, const Aim& aim, bool mayOvershoot) {
    _target = aim.target;
    _aimAt = now + Uniform(_model.aimDelayMin, _model.aimDelayMax);
    _offset = Normal() * _model.aimError;
    _startError = -1;
    _settled = false;
    _slip = Slip::None;
    if (mayOvershoot && Uniform(0, 1) < _model.slip) {
        _slip = Uniform(0, 1) < 0.5f ? Slip::Early : Slip::Late;
        if (_slip == Slip::Late) _offset += std::copysign(Uniform(8, 15), aim.error);
    }
}

std::optional<Vec2> HumanHand::Drive(double now, std::optional<Vec2> finger, std::optional<Aim> aim, Vec2 screen) {
    const float dt = _last < 0 ? kFrame : static_cast<float>(now - _last);
    _last = now;
    if (!finger) {
        if (now < _downAt) return std::nullopt;
        // Down again in the middle of the screen: whatever aim the drag had is lost.
        _target = nullptr;
        return Vec2{screen.x * 0.5f, screen.y * 0.45f};
    }
    if (_model.letGoPerSecond > 0 && Uniform(0, 1) < _model.letGoPerSecond * dt) {
        _downAt = now + Uniform(_model.letGoMin, _model.letGoMax);
        return std::nullopt;
    }
    if (!_model.drags || !aim) return finger;
    if (aim->target != _target) NewAim(now, *aim, true);
    if (now < _aimAt) return finger;
    const float error = aim->error + _offset;
    if (_settled) {
        if (std::fabs(aim->error) > kNoticed) NewAim(now, *aim, true);
        return finger;
    }
    if (_startError < 0) _startError = std::fabs(error);
    if (std::fabs(error) < kOnTarget) {
        // An overshoot is seen a reaction later and dragged back, without another slip.
        if (_slip == Slip::Late)
            NewAim(now, *aim, false);
        else
            _settled = true;
        return finger;
    }
    if (_slip == Slip::Early && std::fabs(error) < 0.5f * _startError) {
        _slip = Slip::None;
        _downAt = now + Uniform(_model.aimDelayMin, _model.aimDelayMax);
        return std::nullopt;
    }
    const float dx = Mathf::Clamp(error * 0.8f, -_model.dragSpeed, _model.dragSpeed);
    Vec2 next{finger->x + dx, finger->y};
    if (next.x < screen.x * 0.08f || next.x > screen.x * 0.92f) {
        _downAt = now;  // out of room: lift, and down again in the middle next frame
        return std::nullopt;
    }
    return next;
}

}  // namespace Quillway::Autoplay
