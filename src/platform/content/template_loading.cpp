#include <functional>
#include <unordered_map>

#include "platform/content/content_database.h"
#include "platform/content/content_database_impl.h"
#include "platform/content/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"

// Templates: read and checked once by the database, then copied into scenes as often as asked.

using nlohmann::json;

namespace Quillway::Platform {

const Template* ContentDatabase::LoadTemplate(std::string_view rawPath, std::vector<LoadError>& errors) {
    std::string key = StripJson(rawPath);
    if (!IsSafeRelativePath(key)) {
        errors.push_back({key, "", "template paths are relative to the content folder, without '..'"});
        return nullptr;
    }
    if (auto it = templates_.find(key); it != templates_.end()) return it->second.get();
    if (auto it = templateErrors_.find(key); it != templateErrors_.end()) {
        errors.insert(errors.end(), it->second.begin(), it->second.end());
        return nullptr;
    }
    std::string file = key + ".json";
    std::vector<LoadError> own;
    auto doc = ReadJson(file, own);
    if (doc &&
        (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array() || (*doc)["objects"].empty()))
        own.push_back({file, "", "a template file holds an object with a non-empty \"objects\" array"});
    if (!own.empty()) {
        templateErrors_[key] = own;
        errors.insert(errors.end(), own.begin(), own.end());
        return nullptr;
    }
    // Check the template once by building it into a scratch scene that never starts.
    auto t = std::make_unique<Template>(*this, key, (*doc)["objects"]);
    const Template* raw = t.get();
    templates_[key] = std::move(t);
    {
        Scene scratch("template-check");
        std::unordered_map<long long, SceneObject*> ids;
        std::vector<std::function<void()>> deferred;
        bool overCap = false;
        LoadContext ctx{this, file, &own, &scratch, &ids, &deferred, &overCap};
        Expanding expanding(this, key);
        BuildObjects(raw->Objects(), ctx, nullptr, 1);
        for (auto& d : deferred) d();
    }
    if (!own.empty()) {
        RemoveRepeatedErrors(own, 0);
        templates_.erase(key);
        templateErrors_[key] = own;
        errors.insert(errors.end(), own.begin(), own.end());
        return nullptr;
    }
    return raw;
}

SceneObject* Template::Instantiate(Scene& scene, Vec3 position, Quat rotation, Transform* parent) const {
    std::vector<LoadError> errors;
    std::unordered_map<long long, SceneObject*> ids;
    std::vector<std::function<void()>> deferred;
    LoadContext ctx{db_, path_ + ".json", &errors, &scene, &ids, &deferred};
    // Nothing wakes before the fields, references and pose are in place.
    scene.SuspendWaking();
    Expanding expanding(db_, path_);
    SceneObject* root = BuildObjects(objects_, ctx, parent, 1);
    for (auto& d : deferred) d();
    for (auto& e : errors) Log::Error(e.ToString());
    if (root) {
        root->GetTransform().SetPosition(position);
        root->GetTransform().SetRotation(rotation);
    }
    scene.ResumeWaking();
    return root;
}

Quat Template::RootRotation() const {
    for (const json& o : objects_) {
        if (!o.is_object() || (o.contains("parent") && !o["parent"].is_null())) continue;
        if (!o.contains("rotation")) break;
        std::vector<LoadError> errors;
        LoadContext ctx{db_, path_ + ".json", &errors, nullptr, nullptr, nullptr};
        Quat q;
        FieldCodec<Quat>::Read(o["rotation"], q, ctx, "/rotation");
        return errors.empty() ? q : Quat::Identity();
    }
    return Quat::Identity();
}

}  // namespace Quillway::Platform
