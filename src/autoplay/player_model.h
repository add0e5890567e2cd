#pragma once
#include <string>
#include <string_view>

namespace Quillway::Autoplay {

// How a simulated person plays a level through the finger: the numbers that make a novice a
// novice. One table of them (player_model.cpp) holds every model; docs/designers/levels.md says
// where each number comes from. The expert is today's autoplayer, which plans its own route and
// aims perfectly: it reads none of these numbers.
struct PlayerModel {
    std::string name;
    bool expert = false;
    // Drawing: the pencil's demonstrated route at the pencil's pace, the hand drifting off it by up
    // to `wobble` screen points (two slow sways, `swaySeconds` the longer one), none at the markers.
    float wobble = 0;
    float swaySeconds = 1;
    // The chance of bending the route toward an ally standing within `allyReach` of it.
    float allyBend = 0;
    float allyReach = 0;
    // Holding: the finger goes down this long after the drive starts (drawn uniformly); zero keeps
    // the drawing finger down.
    float holdDelayMin = 0, holdDelayMax = 0;
    // Letting go: the chance per second of lifting the holding finger, and for how long.
    float letGoPerSecond = 0;
    float letGoMin = 0, letGoMax = 0;
    // Dragging toward the nearest target: the reaction to a new target (or one that moved off the
    // aim), the aim's error (standard deviation, degrees), the fastest drag (screen points per
    // frame) and the chance that a drag ends early (the finger lifts half way) or late (it
    // overshoots by 8 to 15 degrees, then corrects after another reaction).
    bool drags = false;
    float aimDelayMin = 0, aimDelayMax = 0;
    float aimError = 0;
    float dragSpeed = 0;
    float slip = 0;

    // The model of that name (plain, novice, casual, expert); nullptr for another name.
    static const PlayerModel* Find(std::string_view name);
    // The names, for messages: "plain, novice, casual, expert".
    static std::string Names();
};

}  // namespace Quillway::Autoplay
