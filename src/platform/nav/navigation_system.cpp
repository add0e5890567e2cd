#include "platform/nav/navigation_system.h"

#include <algorithm>

#include "platform/nav/nav_mesh_surface.h"

namespace Quillway::Platform {

void NavigationSystem::Register(NavMeshSurface& surface) {
    if (IsRegistered(surface)) return;
    registered_.emplace_back(&surface);
    ++version_;
}

void NavigationSystem::Unregister(NavMeshSurface& surface) {
    auto it = std::find_if(registered_.begin(), registered_.end(), [&](const auto& r) { return r.Get() == &surface; });
    if (it == registered_.end()) return;
    // Erasing keeps the order of the remaining surfaces, which decides who answers a query first.
    registered_.erase(it);
    ++version_;
}

bool NavigationSystem::IsRegistered(const NavMeshSurface& surface) const {
    return std::any_of(registered_.begin(), registered_.end(), [&](const auto& r) { return r.Get() == &surface; });
}

bool NavigationSystem::HasData() const {
    for (auto& r : registered_)
        if (r && r->HasData()) return true;
    return false;
}

std::vector<Vec3> NavigationSystem::FindPath(Vec3 start, Vec3 end, Vec3 extents) const {
    // An empty path moves on to the next surface; routes are not joined across surfaces.
    for (auto& r : registered_)
        if (r && r->HasData())
            if (auto path = r->Data()->FindPath(start, end, extents); !path.empty()) return path;
    return {};
}

std::optional<Vec3> NavigationSystem::SamplePosition(Vec3 point, Vec3 extents) const {
    for (auto& r : registered_)
        if (r && r->HasData())
            if (auto p = r->Data()->SamplePosition(point, extents)) return p;
    return std::nullopt;
}

void NavigationSystem::WatchBuild(NavMeshSurface& surface) {
    for (auto& r : building_)
        if (r.Get() == &surface) return;
    building_.emplace_back(&surface);
}

void NavigationSystem::EndOfFrame(Scene&) {
    // Surfaces may queue further builds while polled; poll a snapshot.
    std::vector<Ref<NavMeshSurface>> polling;
    // The swap empties the watch list, so a surface stays watched only by being added again,
    // during its poll or by returning true; WatchBuild drops the duplicate when both happen.
    polling.swap(building_);
    for (auto& r : polling)
        if (r && r->PollUpdate()) WatchBuild(*r);
    // Surfaces destroyed without unregistering leave empty references; however many go at once,
    // the version rises by one.
    if (std::erase_if(registered_, [](const auto& r) { return !r; }) > 0) ++version_;
}

}  // namespace Quillway::Platform
