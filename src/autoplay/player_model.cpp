#include "autoplay/player_model.h"

#include <array>

namespace Quillway::Autoplay {

namespace {

// At 540 x 960 on a phone about 65 mm wide, one millimetre is about 8 screen points.
PlayerModel Plain() {
    PlayerModel m;
    m.name = "plain";
    return m;
}

PlayerModel Novice() {
    PlayerModel m = Plain();
    m.name = "novice";
    m.wobble = 16;  // 2 mm: a careful finger tracing a line
    m.swaySeconds = 1.2f;
    m.holdDelayMin = 0.6f;  // not yet sure what to do once the car moves
    m.holdDelayMax = 1.2f;
    m.letGoPerSecond = 0.1f;  // about once in ten seconds
    m.letGoMin = 0.4f;
    m.letGoMax = 1.2f;
    return m;
}

PlayerModel Casual() {
    PlayerModel m = Plain();
    m.name = "casual";
    m.wobble = 28;  // 3.5 mm: a quick stroke
    m.swaySeconds = 0.9f;
    m.allyBend = 0.5f;
    m.allyReach = 4;
    m.holdDelayMin = 0.3f;  // a choice reaction
    m.holdDelayMax = 0.5f;
    m.drags = true;
    m.aimDelayMin = 0.3f;
    m.aimDelayMax = 0.5f;
    m.aimError = 6;
    m.dragSpeed = 6;  // 360 points a second
    m.slip = 0.25f;
    return m;
}

PlayerModel Expert() {
    PlayerModel m;
    m.name = "expert";
    m.expert = true;
    return m;
}

const std::array<PlayerModel, 4>& All() {
    static const std::array<PlayerModel, 4> all{Plain(), Novice(), Casual(), Expert()};
    return all;
}

}  // namespace

const PlayerModel* PlayerModel::Find(std::string_view name) {
    for (const PlayerModel& m : All())
        if (m.name == name) return &m;
    return nullptr;
}

std::string PlayerModel::Names() {
    std::string out;
    for (const PlayerModel& m : All()) out += (out.empty() ? "" : ", ") + m.name;
    return out;
}

}  // namespace Quillway::Autoplay
