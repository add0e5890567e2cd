#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "autoplay/player_model.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {
class Scene;
}

namespace Quillway::Autoplay {

// The hand of a simulated person (a PlayerModel other than the expert), for the AutoPlayer that
// moves its finger: which route it draws (the pencil's demonstration, bent toward allies), how
// its finger drifts off that route, and, during the drive, when the finger is down and where it
// drags. Every choice comes from its own random source, seeded once: the same seed and the same
// level play the same game, and the game's own random source is left alone.
class HumanHand {
public:
    HumanHand(const PlayerModel& model, uint64_t seed);
    const PlayerModel& Model() const { return _model; }

    // A new level: the next Route is a first attempt again.
    void NewLevel() { _attempt = 0; }
    // The route of a fresh attempt at drawing (new sways, new bends), from the start marker to
    // the end marker on the ground at `groundY`: the keys of the pencil's draw clip, with the
    // allies it passes near added as the model chooses. After a line is thrown away the hand
    // takes more care: no more bends, and each attempt sways less. Empty without a pencil.
    std::vector<Vec3> Route(Platform::Scene& scene, Vec3 start, Vec3 end, float groundY);
    // World units the finger moves in a frame while drawing: the pencil's own pace.
    float DrawStep() const { return _drawStep; }
    // The finger's drift off the route, in screen points, once `drawn` of `total` world units are
    // drawn; none at the two markers, which a person aims at.
    Vec2 Sway(float drawn, float total) const;

    // The aim toward the target as the game shows it: which target, and how many degrees the
    // guns must still turn toward it (positive: drag right).
    struct Aim {
        const void* target = nullptr;
        float error = 0;
    };
    // The drive began at `now` (game seconds): whether the drawing finger lifts (a hold that
    // comes after a reaction) or stays down.
    bool LiftsAtDriveStart(double now);
    // Where the finger is in this frame of the drive, given where it was (nullopt: lifted) and
    // the aim, on a screen of `screen` points; nullopt lifts it.
    std::optional<Vec2> Drive(double now, std::optional<Vec2> finger, std::optional<Aim> aim, Vec2 screen);

private:
    enum class Slip { None, Early, Late };
    float Uniform(float lo, float hi);
    float Normal();
    void NewAim(double now, const Aim& aim, bool mayOvershoot);

    PlayerModel _model;
    std::mt19937_64 _random;
    float _drawStep = 0.3f;
    float _phase[4] = {};
    int _attempt = 0;
    float _care = 1;  // the sway of this attempt, as a share of the model's
    double _last = -1;
    double _downAt = 0;  // a lifted finger goes down again then
    const void* _target = nullptr;
    double _aimAt = 0;  // the drag toward the target starts then
    float _offset = 0;  // where the drag aims, degrees off the target
    float _startError = -1;
    bool _settled = false;
    Slip _slip = Slip::None;
};

}  // namespace Quillway::Autoplay
