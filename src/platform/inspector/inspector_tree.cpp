#include "platform/inspector/inspector.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "platform/core/scene.h"
#include "platform/core/transform.h"

// The scene panel: the tree of the objects the scene's file built, a search over every name, and
// on request the objects made while the level runs.

namespace Quillway::Platform {

namespace {

constexpr float kTreeSearchWidth = 240;

bool Holds(std::string_view name, std::string_view text) {
    return std::search(name.begin(), name.end(), text.begin(), text.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != name.end();
}

// "Parent/Child/Object", for telling apart objects of one name.
std::string PathOf(const SceneObject& object) {
    std::string path = object.Name();
    for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent()) path = t->Owner().Name() + "/" + path;
    return path;
}

}  // namespace

void Inspector::RememberAuthored(Scene& scene) {
    authored_.clear();
    for (auto& object : scene.Objects()) authored_.emplace(object.get(), Ref<SceneObject>(object.get()));
    authoredKnown_ = true;
}

bool Inspector::MadeAtRunTime(const SceneObject& object) const {
    if (!authoredKnown_) return false;
    auto it = authored_.find(&object);
    return it == authored_.end() || it->second.Get() != &object;
}

std::vector<SceneObject*> Inspector::Search(std::string_view text, bool withRunTime) const {
    std::vector<SceneObject*> found;
    Scene* scene = engine_.ActiveScene();
    if (!scene) return found;
    for (auto& object : scene->Objects())
        if (!object->IsDestroyed() && (withRunTime || !MadeAtRunTime(*object)) && Holds(object->Name(), text))
            found.push_back(object.get());
    return found;
}

void Inspector::DrawScenePanel(Scene& scene) {
    ImGui::SetNextItemWidth(kTreeSearchWidth);
    ImGui::InputTextWithHint("##search", "search names", search_, sizeof search_);
    ImGui::SameLine();
    ImGui::Checkbox("made at run time", &showRunTime_);
    ImGui::BeginChild("tree", {0, 200}, true);
    if (search_[0]) {
        for (SceneObject* object : Search(search_, showRunTime_)) {
            ImGui::PushID(object);
            if (ImGui::Selectable(PathOf(*object).c_str(), selected_ == object)) Select(object);
            ImGui::PopID();
        }
    } else {
        for (auto& object : scene.Objects())
            if (!object->IsDestroyed() && !object->GetTransform().Parent() && (showRunTime_ || !MadeAtRunTime(*object)))
                DrawTree(*object);
    }
    ImGui::EndChild();
}

void Inspector::DrawTree(SceneObject& object) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    std::vector<SceneObject*> children;
    for (Transform* child : object.GetTransform().Children())
        if (!child->Owner().IsDestroyed() && (showRunTime_ || !MadeAtRunTime(child->Owner())))
            children.push_back(&child->Owner());
    if (children.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_ == &object) flags |= ImGuiTreeNodeFlags_Selected;
    if (!object.ActiveInHierarchy())
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    bool open = ImGui::TreeNodeEx(&object, flags, "%s", object.Name().c_str());
    if (!object.ActiveInHierarchy()) ImGui::PopStyleColor();
    if (ImGui::IsItemClicked()) Select(&object);
    if (!open) return;
    for (SceneObject* child : children) DrawTree(*child);
    ImGui::TreePop();
}

}  // namespace Quillway::Platform
