#include "platform/inspector/inspector.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "platform/render/debug_lines.h"

// The gizmos panel: a switch for each gizmo the game registered; those on are drawn over the
// picture while the panel is open.

namespace Quillway::Platform {

void Inspector::SetGizmo(const std::string& name, bool on) {
    auto at = std::find(gizmosOn_.begin(), gizmosOn_.end(), name);
    if (on && at == gizmosOn_.end()) gizmosOn_.push_back(name);
    if (!on && at != gizmosOn_.end()) gizmosOn_.erase(at);
}

bool Inspector::GizmoOn(const std::string& name) const {
    return std::find(gizmosOn_.begin(), gizmosOn_.end(), name) != gizmosOn_.end();
}

void Inspector::DrawGizmoPanel() {
    if (Gizmos::All().empty()) ImGui::TextDisabled("no gizmos registered");
    for (const Gizmo& g : Gizmos::All()) {
        bool on = GizmoOn(g.name);
        if (ImGui::Checkbox(g.name.c_str(), &on)) SetGizmo(g.name, on);
    }
}

void Inspector::DrawGizmos(DebugLines& lines) {
    Scene* scene = engine_.ActiveScene();
    if (!scene) return;
    for (const Gizmo& g : Gizmos::All())
        if (GizmoOn(g.name)) g.draw(*scene, lines);
}

}  // namespace Quillway::Platform
