#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/math/vec3.h"

namespace Quillway::Autoplay {

// A grid over the ground plane (x, z) that marks where a route may pass, and the search for a
// short route over it. The level's own geometry decides the cells (see RouteSampler); the grid
// knows nothing of physics.
class RouteGrid {
public:
    RouteGrid(Vec3 minCorner, Vec3 maxCorner, float cellSize);

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool InBounds(int x, int z) const { return x >= 0 && z >= 0 && x < _width && z < _height; }
    bool Walkable(int x, int z) const { return InBounds(x, z) && _cells[Index(x, z)] != 0; }
    void SetWalkable(int x, int z, bool walkable) { _cells[Index(x, z)] = walkable ? 1 : 0; }
    // Walkable at a tenth of the cost of a step: a route goes out of its way through such cells.
    void SetCheap(int x, int z) { _cells[Index(x, z)] = 2; }
    bool Cheap(int x, int z) const { return InBounds(x, z) && _cells[Index(x, z)] == 2; }
    Vec3 CellCenter(int x, int z) const;
    bool CellOf(Vec3 p, int& x, int& z) const;

    // Fills every cell from a test at its centre.
    void Fill(const std::function<bool(Vec3 center)>& walkable);
    // Blocks every cell within `radius` of a blocked cell (room for the car's width).
    void Inflate(float radius);
    // A* over 8-neighbours (no corner cutting), then shortened where the straight line between
    // two route points stays on walkable cells. Empty when there is no route.
    std::vector<Vec3> FindRoute(Vec3 from, Vec3 to) const;
    bool LineWalkable(Vec3 a, Vec3 b) const;

private:
    int Index(int x, int z) const { return z * _width + x; }
    bool NearestWalkable(int& x, int& z) const;
    Vec3 _min;
    float _cell;
    int _width, _height;
    std::vector<uint8_t> _cells;
};

}  // namespace Quillway::Autoplay
