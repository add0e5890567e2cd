#pragma once
#include "platform/nav/nav_mesh_geometry.h"

namespace Quillway::Platform {

// A behaviour that offers world-space geometry to navigation-mesh surfaces, for shapes that
// are not physics colliders (or stand in for them). The surface reads its object's layer to
// decide whether the geometry is floor or obstacle. Called on the main thread.
class INavMeshSource {
public:
    virtual ~INavMeshSource() = default;
    virtual void AppendNavGeometry(NavMeshGeometry& out) const = 0;
    // Trigger volumes are left out of builds unless the surface asks for them.
    virtual bool IsNavTrigger() const { return false; }
};

}  // namespace Quillway::Platform
