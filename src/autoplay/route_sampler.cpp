#include "autoplay/route_sampler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/camera.h"

namespace Quillway::Autoplay {

using namespace Platform;
using Platform::Camera;  // not the game's Camera namespace

bool RouteSampler::CellWalkable(Scene& scene, const Camera& camera, Vec3 p) const {
    RayHit down;
    LayerBits everything = LayerBits::All();
    LayerBits solid(everything.value & ~passLayers.value);
    if (!Physics::Raycast(scene, p + Vec3{0, 40, 0}, Vec3::Down(), 80, solid, down, QueryTriggers::Ignore))
        return false;
    if (!down.object || !walkLayers.Contains(down.object->Layer()) || std::fabs(down.point.y - p.y) > 0.75f)
        return false;
    Engine& e = Engine::Current();
    Vec3 s = camera.WorldToScreenPoint(down.point);
    if (s.z <= 0 || s.x < screenMargin || s.y < screenMargin || s.x > e.ScreenWidth() - screenMargin ||
        s.y > e.ScreenHeight() - screenMargin)
        return false;
    for (Collider* c :
         Physics::OverlapSphere(scene, down.point - Vec3{0, 0.4f, 0}, 0.6f, everything, QueryTriggers::Collide))
        if (c->Object().Name() == deathTrigger) return false;
    Ray ray = camera.ScreenPointToRay({s.x, s.y});
    RayHit seen;
    if (!Physics::Raycast(scene, ray.origin, ray.direction, Physics::kInfinity, drawMask, seen)) return false;
    return seen.object && walkLayers.Contains(seen.object->Layer()) && Distance(seen.point, down.point) < cellSize;
}

bool RouteSampler::CellWater(Scene& scene, const Camera& camera, Vec3 p) const {
    bool trigger = false;
    for (Collider* c :
         Physics::OverlapSphere(scene, p - Vec3{0, 1.0f, 0}, 0.3f, LayerBits::All(), QueryTriggers::Collide))
        trigger |= c->Object().Name() == deathTrigger;
    if (!trigger) return false;
    Vec3 s = camera.WorldToScreenPoint(p);
    Engine& e = Engine::Current();
    if (s.z <= 0 || s.x < screenMargin || s.y < screenMargin || s.x > e.ScreenWidth() - screenMargin ||
        s.y > e.ScreenHeight() - screenMargin)
        return false;
    // The finger over the water must not touch an obstacle standing in front of it.
    Ray ray = camera.ScreenPointToRay({s.x, s.y});
    RayHit seen;
    if (!Physics::Raycast(scene, ray.origin, ray.direction, Physics::kInfinity, drawMask, seen)) return true;
    return seen.object && walkLayers.Contains(seen.object->Layer());
}

RouteGrid RouteSampler::Sample(Scene& scene, const Camera& camera, Vec3 start, Vec3 end, float groundY) const {
    const float margin = 16;
    Vec3 lo{std::min(start.x, end.x) - margin, groundY, std::min(start.z, end.z) - margin};
    Vec3 hi{std::max(start.x, end.x) + margin, groundY, std::max(start.z, end.z) + margin};
    // A cell off the screen can never be walkable: keep to where the screen's corners meet the
    // ground, with room for ground a little above or below it.
    Engine& e = Engine::Current();
    const float w = static_cast<float>(e.ScreenWidth()), h = static_cast<float>(e.ScreenHeight());
    Vec3 seenLo{hi.x, groundY, hi.z}, seenHi{lo.x, groundY, lo.z};
    bool bounded = true;
    for (Vec2 corner : {Vec2{0, 0}, Vec2{w, 0}, Vec2{0, h}, Vec2{w, h}}) {
        Ray r = camera.ScreenPointToRay(corner);
        if (r.direction.y > -1e-3f) {  // this corner looks at the horizon: no bound from it
            bounded = false;
            break;
        }
        for (float y : {groundY - 1.0f, groundY + 1.0f}) {
            Vec3 at = r.origin + r.direction * ((y - r.origin.y) / r.direction.y);
            seenLo = {std::min(seenLo.x, at.x), groundY, std::min(seenLo.z, at.z)};
            seenHi = {std::max(seenHi.x, at.x), groundY, std::max(seenHi.z, at.z)};
        }
    }
    if (bounded) {
        // Whole cells off the margin box's lattice, so that the cells that stay are the same cells.
        auto skip = [&](float from, float seen) {
            return std::max(0.0f, std::floor((seen - from) / cellSize)) * cellSize;
        };
        Vec3 keptLo{lo.x + skip(lo.x, seenLo.x), groundY, lo.z + skip(lo.z, seenLo.z)};
        hi = {std::min(hi.x, seenHi.x + cellSize), groundY, std::min(hi.z, seenHi.z + cellSize)};
        lo = keptLo;
        if (lo.x >= hi.x || lo.z >= hi.z) hi = lo;  // nothing of the margin box is on screen
    }
    RouteGrid grid(lo, hi, cellSize);
    grid.Fill([&](Vec3 c) { return CellWalkable(scene, camera, c); });
    if (markWater)
        for (int z = 0; z < grid.Height(); ++z)
            for (int x = 0; x < grid.Width(); ++x)
                if (!grid.Walkable(x, z) && CellWater(scene, camera, grid.CellCenter(x, z))) grid.SetCheap(x, z);
    return grid;
}

}  // namespace Quillway::Autoplay
