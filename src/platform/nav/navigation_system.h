#pragma once
#include <optional>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/scene_module.h"
#include "platform/math/vec3.h"
#include "platform/nav/nav_mesh_data.h"

namespace Quillway::Platform {

class NavMeshSurface;

// The scene's navigation: the surfaces whose meshes answer route queries, and the adoption of
// background builds. At the end of each frame it hands every finished build to its surface
// (on the main thread, without waiting for unfinished ones). Queries ask the registered surfaces
// in registration order; the first one with a route (or a point) answers.
class NavigationSystem : public SceneModule {
public:
    explicit NavigationSystem(Scene& scene) : scene_(&scene) {}

    void Register(NavMeshSurface& surface);
    void Unregister(NavMeshSurface& surface);
    bool IsRegistered(const NavMeshSurface& surface) const;
    bool HasData() const;  // some registered surface has a mesh

    std::vector<Vec3> FindPath(Vec3 start, Vec3 end, Vec3 extents = NavMeshData::kDefaultExtents) const;
    std::optional<Vec3> SamplePosition(Vec3 point, Vec3 extents = NavMeshData::kDefaultExtents) const;

    // Changes whenever the set of meshes that answer queries changes; agents re-plan on it.
    unsigned Version() const { return version_; }
    void Touch() { ++version_; }

    // Surfaces with a background build in flight, polled at the end of each frame.
    void WatchBuild(NavMeshSurface& surface);
    void EndOfFrame(Scene&) override;

private:
    Scene* scene_;
    std::vector<Ref<NavMeshSurface>> registered_;
    std::vector<Ref<NavMeshSurface>> building_;
    unsigned version_ = 0;
};

}  // namespace Quillway::Platform
