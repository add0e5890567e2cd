#include "autoplay/route_sampler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/camera.h"

namespace Quillway::Autoplay {

using namespace Platform;

bool RouteSampler::CellWalkable(Scene& scene, const Camera& camera, Vec3 p) const {
    RayHit down;
    LayerBits everything = LayerBits::All();
    LayerBits solid(everything.value & ~passLayers.value);
    if (!Physics::Raycast(scene, p + Vec3{0, 40, 0}, Vec3::Down(), 80, solid, down, QueryTriggers::Ignore)) return false;
    if (!down.object || !walkLayers.Contains(down.object->Layer()) || std::fabs(down.point.y - p.y) > 0.75f) return false;
    for (Collider* c : Physics::OverlapSphere(scene, down.point - Vec3{0, 0.4f, 0}, 0.6f, everything, QueryTriggers::Collide))
        if (c->Object().Name() == deathTrigger) return false;
    Engine& e = Engine::Current();
    Vec3 s = camera.WorldToScreenPoint(down.point);
    if (s.z <= 0 || s.x < screenMargin || s.y < screenMargin || s.x > e.ScreenWidth() - screenMargin ||
        s.y > e.ScreenHeight() - screenMargin)
        return false;
    Ray ray = camera.ScreenPointToRay({s.x, s.y});
    RayHit seen;
    if (!Physics::Raycast(scene, ray.origin, ray.direction, Physics::kInfinity, drawMask, seen)) return false;
    return seen.object && walkLayers.Contains(seen.object->Layer()) && Distance(seen.point, down.point) < cellSize;
}

RouteGrid RouteSampler::Sample(Scene& scene, const Camera& camera, Vec3 start, Vec3 end, float groundY) const {
    const float margin = 16;
    Vec3 lo{std::min(start.x, end.x) - margin, groundY, std::min(start.z, end.z) - margin};
    Vec3 hi{std::max(start.x, end.x) + margin, groundY, std::max(start.z, end.z) + margin};
    RouteGrid grid(lo, hi, cellSize);
    grid.Fill([&](Vec3 c) { return CellWalkable(scene, camera, c); });
    grid.Inflate(clearance);
    return grid;
}

}  // namespace Quillway::Autoplay
