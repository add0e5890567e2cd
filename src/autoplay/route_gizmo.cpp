#include <vector>

#include "autoplay/auto_player.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/render/debug_lines.h"

// The editor's gizmo of the route the autoplayer would draw and the room it keeps on either side
// (obstacles stay at least that far from the route's middle). Planned once per loaded scene: the
// plan casts hundreds of rays.

namespace Quillway::Autoplay {

namespace {

constexpr Color4 kRoute{1, 1, 1, 0.9f};
constexpr Color4 kRoom{0.2f, 0.9f, 1, 0.9f};
constexpr float kLift = 0.05f;  // above the ground, so that the lines do not flicker into it

struct Planned {
    const Platform::Scene* scene = nullptr;
    int loads = -1;
    std::vector<Vec3> route;
    float room = 0;
};

void DrawRouteRoom(Platform::Scene& scene, Platform::DebugLines& lines) {
    static Planned planned;
    Platform::Engine& engine = Platform::Engine::Current();
    if (planned.scene != &scene || planned.loads != engine.ScenesLoaded()) {
        planned = {&scene, engine.ScenesLoaded(), {}, 0};
        AutoPlayer player(engine);
        planned.route = player.WorldRoute(scene, planned.room);
    }
    const std::vector<Vec3>& r = planned.route;
    std::vector<Vec3> left, right, middle;
    for (size_t i = 0; i < r.size(); ++i) {
        // The side of the route here: across the mean of the legs that meet at the point.
        Vec3 along = r[std::min(i + 1, r.size() - 1)] - r[i > 0 ? i - 1 : 0];
        along.y = 0;
        Vec3 side = along.SqrLength() > 0 ? Cross(Vec3::Up(), along).Normalized() * planned.room : Vec3{};
        const Vec3 p = r[i] + Vec3{0, kLift, 0};
        middle.push_back(p);
        left.push_back(p + side);
        right.push_back(p - side);
    }
    lines.Polyline(middle, kRoute);
    lines.Polyline(left, kRoom);
    lines.Polyline(right, kRoom);
}

const bool kRegistered = Platform::Gizmos::Register("Autoplay route and its room", DrawRouteRoom);

}  // namespace

}  // namespace Quillway::Autoplay
