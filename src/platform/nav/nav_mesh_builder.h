#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "platform/nav/nav_mesh_build_settings.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_mesh_geometry.h"

namespace Quillway::Platform {

// Builds a navigation mesh from triangle soup: the walkable geometry is voxelised, obstacle
// geometry carves the floor it overlaps, the floor is shrunk by the agent's radius, and the
// rest becomes convex polygons with a height detail mesh. The same input always gives the same
// mesh. Touches nothing but its arguments, so it runs on any thread.
class NavMeshBuilder {
public:
    // Refuses (nullptr, with the reason in `error`) input that is empty, not finite or too large
    // for the grid, settings out of range, or geometry with no walkable floor left.
    // `cancel`, when set, is checked between the stages; a cancelled build returns nullptr.
    static std::shared_ptr<NavMeshData> Build(const NavMeshInput& input, const NavMeshBuildSettings& settings,
                                              std::string* error = nullptr, const std::atomic<bool>* cancel = nullptr);

    // Grids larger than this (cells along x times cells along z) are refused rather than allocated.
    static constexpr long long kMaxGridCells = 2048LL * 2048LL;
};

}  // namespace Quillway::Platform
