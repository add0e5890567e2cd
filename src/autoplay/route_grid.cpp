#include "autoplay/route_grid.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace Quillway::Autoplay {

RouteGrid::RouteGrid(Vec3 minCorner, Vec3 maxCorner, float cellSize) : _min(minCorner), _cell(cellSize) {
    _width = std::max(1, static_cast<int>(std::ceil((maxCorner.x - minCorner.x) / cellSize)));
    _height = std::max(1, static_cast<int>(std::ceil((maxCorner.z - minCorner.z) / cellSize)));
    _cells.assign(static_cast<size_t>(_width) * _height, 1);
}

Vec3 RouteGrid::CellCenter(int x, int z) const {
    return {_min.x + (x + 0.5f) * _cell, _min.y, _min.z + (z + 0.5f) * _cell};
}

bool RouteGrid::CellOf(Vec3 p, int& x, int& z) const {
    x = static_cast<int>(std::floor((p.x - _min.x) / _cell));
    z = static_cast<int>(std::floor((p.z - _min.z) / _cell));
    return InBounds(x, z);
}

void RouteGrid::Fill(const std::function<bool(Vec3)>& walkable) {
    for (int z = 0; z < _height; ++z)
        for (int x = 0; x < _width; ++x) SetWalkable(x, z, walkable(CellCenter(x, z)));
}

void RouteGrid::Inflate(float radius) {
    int r = static_cast<int>(std::ceil(radius / _cell));
    std::vector<uint8_t> out = _cells;
    for (int z = 0; z < _height; ++z)
        for (int x = 0; x < _width; ++x) {
            if (_cells[Index(x, z)]) continue;
            for (int dz = -r; dz <= r; ++dz)
                for (int dx = -r; dx <= r; ++dx)
                    if (InBounds(x + dx, z + dz) && (dx * dx + dz * dz) * _cell * _cell <= radius * radius + 1e-4f)
                        out[Index(x + dx, z + dz)] = 0;
        }
    _cells.swap(out);
}

bool RouteGrid::NearestWalkable(int& x, int& z) const {
    if (Walkable(x, z)) return true;
    for (int r = 1; r < std::max(_width, _height); ++r)
        for (int dz = -r; dz <= r; ++dz)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dz)) != r) continue;
                if (Walkable(x + dx, z + dz)) {
                    x += dx;
                    z += dz;
                    return true;
                }
            }
    return false;
}

bool RouteGrid::LineWalkable(Vec3 a, Vec3 b) const {
    float len = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
    int steps = std::max(1, static_cast<int>(std::ceil(len / (_cell * 0.25f))));
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        int x, z;
        if (!CellOf({a.x + (b.x - a.x) * t, 0, a.z + (b.z - a.z) * t}, x, z) || !Walkable(x, z)) return false;
    }
    return true;
}

std::vector<Vec3> RouteGrid::FindRoute(Vec3 from, Vec3 to) const {
    int sx, sz, tx, tz;
    CellOf(from, sx, sz);
    CellOf(to, tx, tz);
    sx = std::clamp(sx, 0, _width - 1);
    sz = std::clamp(sz, 0, _height - 1);
    tx = std::clamp(tx, 0, _width - 1);
    tz = std::clamp(tz, 0, _height - 1);
    if (!NearestWalkable(sx, sz) || !NearestWalkable(tx, tz)) return {};
    const int n = _width * _height;
    std::vector<float> cost(n, INFINITY);
    std::vector<int> came(n, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    // Cheap cells make the straight distance an overestimate: scale it down to stay admissible.
    const float hScale = std::find(_cells.begin(), _cells.end(), uint8_t{2}) != _cells.end() ? 0.1f : 1.0f;
    auto h = [&](int x, int z) { return hScale * std::hypot(static_cast<float>(x - tx), static_cast<float>(z - tz)); };
    cost[Index(sx, sz)] = 0;
    open.push({h(sx, sz), Index(sx, sz)});
    const int target = Index(tx, tz);
    while (!open.empty()) {
        auto [f, i] = open.top();
        open.pop();
        if (i == target) break;
        int x = i % _width, z = i / _width;
        if (f - h(x, z) > cost[i] + 1e-4f) continue;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dz == 0) || !Walkable(x + dx, z + dz)) continue;
                if (dx != 0 && dz != 0 && (!Walkable(x + dx, z) || !Walkable(x, z + dz))) continue;
                int j = Index(x + dx, z + dz);
                float step = (dx != 0 && dz != 0) ? 1.41421356f : 1.0f;
                float c = cost[i] + (_cells[j] == 2 ? 0.1f * step : step);
                if (c < cost[j]) {
                    cost[j] = c;
                    came[j] = i;
                    open.push({c + h(x + dx, z + dz), j});
                }
            }
    }
    if (!std::isfinite(cost[target])) return {};
    std::vector<Vec3> cells;
    for (int i = target; i != -1; i = came[i]) cells.push_back(CellCenter(i % _width, i / _width));
    std::reverse(cells.begin(), cells.end());
    cells.front() = {from.x, _min.y, from.z};
    cells.back() = {to.x, _min.y, to.z};
    // Keep only the corners that a straight line cannot skip.
    std::vector<Vec3> route{cells.front()};
    size_t i = 0;
    while (i + 1 < cells.size()) {
        size_t j = cells.size() - 1;
        while (j > i + 1 && !LineWalkable(cells[i], cells[j])) --j;
        route.push_back(cells[j]);
        i = j;
    }
    return route;
}

}  // namespace Quillway::Autoplay
