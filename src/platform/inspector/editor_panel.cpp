#include "platform/inspector/editor_panel.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "platform/content/asset.h"
#include "platform/content/content_database.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/core/type_registry.h"
#include "platform/inspector/inspector.h"
#include "platform/scene/camera.h"

using nlohmann::json;

namespace Quillway::Platform {

namespace {

// Drags move by float steps: 0.15000001 is saved as 0.15.
double Tidy(float v) { return std::round(static_cast<double>(v) * 1e4) / 1e4; }

json Triple(Vec3 v) { return json::array({Tidy(v.x), Tidy(v.y), Tidy(v.z)}); }

// Names from the root down, each with the siblings of its name before it, as the file has them.
void RunningPath(Scene& scene, SceneObject& object, std::vector<std::string>& names, std::vector<int>& nth) {
    for (Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        int before = 0;
        const std::string& name = t->Owner().Name();
        if (Transform* parent = t->Parent()) {
            for (Transform* sibling : parent->Children()) {
                if (sibling == t) break;
                if (!sibling->Owner().IsDestroyed() && sibling->Owner().Name() == name) ++before;
            }
        } else {
            for (auto& o : scene.Objects()) {
                if (o.get() == &t->Owner()) break;
                if (!o->IsDestroyed() && !o->GetTransform().Parent() && o->Name() == name) ++before;
            }
        }
        names.insert(names.begin(), name);
        nth.insert(nth.begin(), before);
    }
}

}  // namespace

bool EditorPanel::Sync(SceneObject* selected) {
    Scene* scene = engine_.ActiveScene();
    if (!scene) return false;
    std::string result;
    if (!editor_) editor_ = std::make_unique<ContentEditor>(engine_.Content().Root());
    if (scene->Name() != scene_) {
        scene_ = scene->Name();
        selected_ = nullptr;
        if (!editor_->Open(scene_, status_)) scene_.clear();
        templates_ = engine_.Content().TemplatePaths();
    }
    if (scene_.empty()) return false;
    if (selected == selected_.Get()) return true;
    selected_ = selected;
    inFile_ = false;
    if (!selected) {
        editor_->Deselect();
        return true;
    }
    std::vector<std::string> names;
    std::vector<int> nth;
    RunningPath(*scene, *selected, names, nth);
    inFile_ = editor_->SelectRunning(names, nth, status_);
    if (!inFile_) status_ = "not in " + editor_->CurrentFile() + " (made at run time?): " + status_;
    return true;
}

std::string EditorPanel::SetField(Behaviour& component, const std::string& type, const std::string& field,
                                  const json& value) {
    if (pending_ && (pending_->component.Get() != &component || pending_->field != field)) Commit();
    const TypeInfo* info = TypeRegistry::Get().Find(typeid(component));
    const FieldInfo* f = info ? info->Field(field) : nullptr;
    json before = f ? f->write(info->fromBase(&component)) : json();
    if (std::string why = Inspector::SetField(component, field, value); !why.empty()) return why;
    if (!pending_) pending_ = Pending{&component, type, field, before, value};
    pending_->value = value;
    return {};
}

std::string EditorPanel::SetReference(Behaviour& component, const std::string& type, const std::string& field,
                                      const FieldTarget& to) {
    if (pending_) Commit();
    if (!Sync(&component.Object())) return status_.empty() ? "no scene" : status_;
    if (!inFile_) return status_;
    json value;
    std::unordered_map<long long, SceneObject*> ids;
    if (to.object) {
        std::vector<std::string> names;
        std::vector<int> nth;
        RunningPath(*engine_.ActiveScene(), *to.object, names, nth);
        std::string why;
        if (!editor_->ReferenceTo(names, nth, value, why)) return status_ = why;
        // The running object of the referred entry: a part of a template copy is found below it.
        const json& ref = value["ref"];
        Transform* entry = &to.object->GetTransform();
        if (ref.is_string())
            for (char c : ref.get<std::string>())
                if (c == '/' && entry->Parent()) entry = entry->Parent();
        ids[ref.is_string() ? std::stoll(ref.get<std::string>()) : ref.get<long long>()] = &entry->Owner();
    } else if (to.asset) {
        value = {{"asset", to.asset->AssetPath()}};
    } else if (to.templ) {
        value = {{"template", to.templ->Path()}};
    }
    if (!editor_->SetField(type, field, value, status_)) return status_;
    if (std::string why = Inspector::SetField(component, field, value, &ids); !why.empty()) {
        std::string ignored;
        editor_->Undo(ignored);
        return status_ = why;
    }
    return {};
}

void EditorPanel::Commit() {
    Pending p = std::move(*pending_);
    pending_.reset();
    Behaviour* component = p.component.Get();
    if (!component || !Sync(&component->Object()) || !inFile_) return;
    if (!editor_->SetField(p.type, p.field, p.value, status_)) Inspector::SetField(*component, p.field, p.before);
}

void EditorPanel::TransformEdited(SceneObject& object, const std::string& key) {
    if (!Sync(&object) || !inFile_) return;
    Transform& t = object.GetTransform();
    json value = key == "position"   ? Triple(t.LocalPosition())
                 : key == "rotation" ? Triple(t.LocalEulerAngles())
                                     : Triple(t.LocalScale());
    editor_->SetField("", key, value, status_);
}

void EditorPanel::Structural(bool ok, const std::string& result) {
    status_ = result;
    if (!ok) return;
    // The running scene becomes the edited text: loaded from it before it is saved.
    const std::string file = editor_->CurrentFile();
    engine_.Content().SetOverlay(file, editor_->CurrentText());
    selected_ = nullptr;
    inFile_ = false;
    engine_.RequestSceneLoad(scene_);
}

bool EditorPanel::Save() {
    if (!editor_) return false;
    if (pending_) Commit();
    // What is saved is what the database reads from now on.
    engine_.Content().RemoveOverlay(editor_->CurrentFile());
    return editor_->Save(true, status_);
}

bool EditorPanel::Undo() {
    std::string result;
    const bool ok = editor_ && editor_->Undo(result);
    Structural(ok, result);
    return ok;
}

bool EditorPanel::Redo() {
    std::string result;
    const bool ok = editor_ && editor_->Redo(result);
    Structural(ok, result);
    return ok;
}

void EditorPanel::DragOnGround(SceneObject& object) {
    const ImGuiIO& io = ImGui::GetIO();
    Scene* scene = engine_.ActiveScene();
    Camera* camera = scene ? Camera::Main(*scene) : nullptr;
    if (!camera) return;
    if (!io.WantCaptureMouse && ImGui::IsMouseClicked(0)) dragging_ = true;
    if (!dragging_) return;
    Transform& t = object.GetTransform();
    if (ImGui::IsMouseDown(0)) {
        Ray ray = camera->ScreenPointToRay({io.MousePos.x, io.DisplaySize.y - io.MousePos.y});
        const Vec3 at = t.Position();
        if (std::fabs(ray.direction.y) < 1e-4f) return;
        const float distance = (at.y - ray.origin.y) / ray.direction.y;
        if (distance <= 0) return;
        Vec3 p = ray.GetPoint(distance);
        if (snap_ > 0) {
            p.x = std::round(p.x / snap_) * snap_;
            p.z = std::round(p.z / snap_) * snap_;
        }
        t.SetPosition({p.x, at.y, p.z});
        return;
    }
    dragging_ = false;
    TransformEdited(object, "position");
}

void EditorPanel::Draw(SceneObject* selected, float width, float top) {
    if (pending_ && !ImGui::IsAnyItemActive()) Commit();
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos({0, screen.y * top + 4}, ImGuiCond_Once);
    ImGui::SetNextWindowSize({width, 200}, ImGuiCond_Once);
    if (ImGui::Begin("Editor")) DrawContents(selected);
    ImGui::End();
}

void EditorPanel::DrawContents(SceneObject* selected) {
    if (!Sync(selected)) {
        ImGui::TextWrapped("%s", status_.empty() ? "no scene" : status_.c_str());
        return;
    }
    const std::string path = inFile_ ? editor_->SelectedPath() : "";
    ImGui::Text("%s%s   selected: %s", editor_->CurrentFile().c_str(), editor_->HasUnsavedEdits() ? " (edited)" : "",
                path.empty() ? "none in the file" : path.c_str());
    std::string result;
    ImGui::BeginDisabled(!editor_->CanUndo());
    if (ImGui::Button("Undo")) Undo();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!editor_->CanRedo());
    if (ImGui::Button("Redo")) Redo();
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Save")) Save();
    ImGui::SameLine();
    ImGui::BeginDisabled(!inFile_);
    if (ImGui::Button("Duplicate")) Structural(editor_->Duplicate(result), result);
    ImGui::SameLine();
    if (ImGui::Button("Delete")) Structural(editor_->Delete(result), result);
    ImGui::EndDisabled();
    if (!templates_.empty()) {
        templateIndex_ = std::clamp(templateIndex_, 0, static_cast<int>(templates_.size()) - 1);
        ImGui::SetNextItemWidth(260);
        if (ImGui::BeginCombo("##template", templates_[static_cast<size_t>(templateIndex_)].c_str())) {
            for (size_t i = 0; i < templates_.size(); ++i)
                if (ImGui::Selectable(templates_[i].c_str(), static_cast<int>(i) == templateIndex_))
                    templateIndex_ = static_cast<int>(i);
            ImGui::EndCombo();
        }
        ImGui::SameLine();
        if (ImGui::Button("Add"))
            Structural(editor_->Add(templates_[static_cast<size_t>(templateIndex_)], "", result), result);
    }
    // Any command typed as a script line; the scene restarts with what it changed.
    ImGui::SetNextItemWidth(-70);
    if (ImGui::InputText("command", command_, sizeof command_, ImGuiInputTextFlags_EnterReturnsTrue)) {
        const std::string before = editor_->CurrentText(), file = editor_->CurrentFile();
        const bool ok = editor_->Run(command_, result);
        if (editor_->CurrentFile() != file) {
            editor_->Open(scene_, result);
            status_ = "the panel edits the scene being played; open is for edit scripts";
        } else {
            Structural(ok && editor_->CurrentText() != before, result);
            if (ok) command_[0] = '\0';
        }
        ImGui::SetKeyboardFocusHere(-1);
    }
    SceneObject* object = selected_.Get();
    ImGui::BeginDisabled(!object);
    ImGui::Checkbox("drag on ground", &dragOnGround_);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80);
    ImGui::InputFloat("snap", &snap_, 0, 0, "%.2f");
    snap_ = std::max(snap_, 0.0f);
    if (object) {
        Transform& t = object->GetTransform();
        Vec3 e = t.LocalEulerAngles();
        float yaw = e.y;
        ImGui::SameLine();
        ImGui::SetNextItemWidth(80);
        if (ImGui::DragFloat("turn", &yaw, 1.0f, -360, 360, "%.0f deg")) t.SetLocalEulerAngles({e.x, yaw, e.z});
        if (ImGui::IsItemDeactivatedAfterEdit() && inFile_) editor_->Turn(Tidy(yaw), status_);
        for (float step : {-15.0f, 15.0f}) {
            ImGui::SameLine();
            if (ImGui::Button(step < 0 ? "-15" : "+15")) {
                t.SetLocalEulerAngles({e.x, e.y + step, e.z});
                if (inFile_) editor_->Turn(Tidy(e.y + step), status_);
            }
        }
        if (dragOnGround_) DragOnGround(*object);
    }
    ImGui::EndDisabled();
    if (!status_.empty()) ImGui::TextWrapped("%s", status_.c_str());
}

}  // namespace Quillway::Platform
