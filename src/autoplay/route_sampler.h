#pragma once
#include "autoplay/route_grid.h"
#include "platform/math/layer_bits.h"

namespace Quillway::Platform {
class Camera;
class Scene;
}  // namespace Quillway::Platform

namespace Quillway::Autoplay {

// Reads the level's own geometry into a RouteGrid: a cell is walkable where the ground (or a path
// marker) is the first thing below it, no death trigger lies beneath it, it is on screen, and
// the drawing camera's ray through it meets that same ground (so the finger never touches an
// obstacle on the way). The caller widens the obstacles by the car's clearance (RouteGrid::Inflate),
// as often as it likes from one sampling. With `markWater`, water the drawing camera sees over
// open ground is a cheap cell instead of a blocked one, so that the route seeks it.
struct RouteSampler {
    float cellSize = 0.5f;
    float screenMargin = 24;  // pixels kept free at the screen's edges
    LayerBits walkLayers;     // what counts as ground: Ground and PathSegmentPoint
    LayerBits passLayers;     // what the car drives through or picks up: itself and the characters
    LayerBits drawMask;       // the path drawer's ray mask
    const char* deathTrigger = "BottomDeathTrigger";
    bool markWater = false;

    RouteGrid Sample(Platform::Scene& scene, const Platform::Camera& camera, Vec3 start, Vec3 end, float groundY) const;
    bool CellWalkable(Platform::Scene& scene, const Platform::Camera& camera, Vec3 p) const;
    bool CellWater(Platform::Scene& scene, const Platform::Camera& camera, Vec3 p) const;
};

}  // namespace Quillway::Autoplay
