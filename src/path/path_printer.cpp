/*
 * Reports each path the scene's drawer announces as one log line. The drawer is looked up once on
 * awake, the subscription lasts only while the component is enabled, and the event's points pass
 * through Format on their way to the log.
 */
#include "path/path_printer.h"

#include <cstdio>

#include "path/path_drawer.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace Quillway::Path {

QW_REGISTER_BEHAVIOUR(PathPrinter, "Quillway.Path.PathPrinter");

void PathPrinter::Awake() { _pathDrawer = GetScene().FindFirstIncludingInactive<PathDrawer>(); }

void PathPrinter::OnEnable() {
    if (PathDrawer* drawer = _pathDrawer.Get()) drawer->PathCreated.Subscribe(this, &PathPrinter::OnPathCreated);
}

void PathPrinter::OnDisable() {
    if (PathDrawer* drawer = _pathDrawer.Get()) drawer->PathCreated.Unsubscribe(this, &PathPrinter::OnPathCreated);
}

std::string PathPrinter::Format(const std::vector<Vec3>& points) {
    std::string text = "Path created: " + std::to_string(points.size()) + " points:";
    // Holds one point at a time, so its size does not limit the number of points; snprintf cuts a
    // longer triple instead of overrunning.
    char buffer[64];
    for (Vec3 p : points) {
        std::snprintf(buffer, sizeof buffer, " (%.2f, %.2f, %.2f)", p.x, p.y, p.z);
        text += buffer;
    }
    return text;
}

void PathPrinter::OnPathCreated(const std::vector<Vec3>& points) { Platform::Log::Info(Format(points)); }

}  // namespace Quillway::Path
