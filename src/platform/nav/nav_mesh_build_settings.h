#pragma once

namespace Quillway::Platform {

// How a navigation mesh is built: the voxel grid and the agent it is built for. Lengths in
// world units, the slope in degrees. Authored on a NavMeshSurface as "settings".
struct NavMeshBuildSettings {
    float cellSize = 0.2f;       // horizontal voxel size; smaller is finer and slower
    float cellHeight = 0.1f;     // vertical voxel size
    float agentRadius = 0.4f;    // the mesh keeps this far from walls, drops and obstacles
    float agentHeight = 2.0f;    // clearance an agent needs under a ceiling or an obstacle
    float agentClimb = 0.4f;     // the highest step an agent walks up
    float maxSlope = 45.0f;      // steeper ground is not walkable
    float minRegionSize = 2.0f;  // islands smaller than this (world units, side of a square) are dropped
    float maxEdgeLength = 12.0f;
    float maxSimplificationError = 1.3f;  // in cells

    template <class B>
    static void Describe(B& t) {
        t.Field("cellSize", &NavMeshBuildSettings::cellSize).Field("cellHeight", &NavMeshBuildSettings::cellHeight);
        t.Field("agentRadius", &NavMeshBuildSettings::agentRadius)
            .Field("agentHeight", &NavMeshBuildSettings::agentHeight);
        t.Field("agentClimb", &NavMeshBuildSettings::agentClimb).Field("maxSlope", &NavMeshBuildSettings::maxSlope);
        t.Field("minRegionSize", &NavMeshBuildSettings::minRegionSize);
        t.Field("maxEdgeLength", &NavMeshBuildSettings::maxEdgeLength);
        t.Field("maxSimplificationError", &NavMeshBuildSettings::maxSimplificationError);
    }
};

}  // namespace Quillway::Platform
