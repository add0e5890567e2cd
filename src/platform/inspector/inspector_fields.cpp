#include "platform/inspector/inspector.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <imgui.h>

#include "platform/content/content_database.h"
#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/inspector/editor_panel.h"

// Reference fields write as null: the inspector shows what they refer to by name instead, and
// offers the objects or assets that fit; a choice is the editor's set-field command, in the
// file's own form of a reference, so it is saved and undone like any edit.

namespace Quillway::Platform {

namespace {

std::string NameOf(const FieldTarget& t) {
    if (t.object) return t.object->Name();
    if (t.asset) return t.asset->AssetName();
    if (t.templ) return t.templ->Path();
    return "(none)";
}

// Every template of the content folder, for the lists.
std::vector<const Template*> ReadTemplates(ContentDatabase& db) {
    std::vector<const Template*> out;
    std::vector<LoadError> errors;
    for (const std::string& path : db.TemplatePaths())
        if (const Template* t = db.LoadTemplate(path, errors)) out.push_back(t);
    return out;
}

// Every JSON asset of the content folder but the scenes and templates, for the lists.
std::vector<const Asset*> ReadAssets(ContentDatabase& db) {
    namespace fs = std::filesystem;
    std::vector<const Asset*> out;
    std::vector<LoadError> errors;
    std::error_code ec;
    std::vector<std::string> folders;
    for (fs::recursive_directory_iterator it(db.Root(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        std::string rel = fs::relative(it->path(), db.Root(), ec).generic_string();
        if (rel == "scenes" || rel == "templates") {
            it.disable_recursion_pending();
            continue;
        }
        folders.push_back(rel);
    }
    for (const std::string& folder : folders)
        for (Asset* a : db.LoadFolder(folder, errors)) out.push_back(a);
    return out;
}

}  // namespace

void Inspector::DrawReference(Behaviour& component, const FieldInfo& field, const std::string& title) {
    const FieldReference& r = *field.reference;
    const TypeInfo* info = TypeRegistry::Get().Find(typeid(component));
    void* self = info->fromBase(&component);
    const std::vector<FieldTarget> now = r.targets(self);
    const char* name = field.name.c_str();
    if (r.list || !r.assign) {
        std::string text;
        for (const FieldTarget& t : now) text += (text.empty() ? "" : ", ") + NameOf(t);
        if (r.list) text = "[" + text + "]";
        ImGui::TextDisabled("%s: %s", name, text.c_str());
        return;
    }
    const FieldTarget current = now.empty() ? FieldTarget{} : now.front();
    if (!ImGui::BeginCombo(name, NameOf(current).c_str())) {
        if (current.object && ImGui::IsItemClicked(ImGuiMouseButton_Right)) Select(current.object);
        return;
    }
    std::vector<FieldTarget> choices{FieldTarget{}};
    if (r.kind == FieldReference::Kind::Object) {
        if (Scene* scene = engine_.ActiveScene())
            for (auto& o : scene->Objects())
                if (!o->IsDestroyed() && r.objectFits(*o)) choices.push_back({o.get(), nullptr, nullptr});
    } else {
        if (!assetChoicesRead_) {
            assetChoices_ = ReadAssets(engine_.Content());
            templateChoices_ = ReadTemplates(engine_.Content());
            assetChoicesRead_ = true;
        }
        if (r.kind == FieldReference::Kind::Template)
            for (const Template* t : templateChoices_) choices.push_back({nullptr, nullptr, t});
        else
            for (const Asset* a : assetChoices_)
                if (r.assetFits(*a)) choices.push_back({nullptr, a, nullptr});
    }
    for (size_t i = 0; i < choices.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        std::string label = NameOf(choices[i]);
        if (choices[i].asset) label += "  (" + choices[i].asset->AssetPath() + ")";
        if (ImGui::Selectable(label.c_str(), choices[i] == current) && !(choices[i] == current))
            if (std::string why = editor_->SetReference(component, title, field.name, choices[i]); !why.empty())
                Log::Warning("inspector: " + title + "." + field.name + ": " + NameOf(choices[i]) + ": " + why);
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

}  // namespace Quillway::Platform
