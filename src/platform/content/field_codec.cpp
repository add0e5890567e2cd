#include "platform/content/field_codec.h"

#include "platform/content/content_database.h"
#include "platform/content/reflect.h"
#include "platform/content/suggest.h"
#include "platform/core/scene.h"

// The field values that reach beyond the value itself: references to objects of the same file,
// to assets and templates by path, and records of described fields.

using nlohmann::json;

namespace Quillway::Platform {

SceneObject* ResolveObjectRef(const json& value, LoadContext& ctx, const std::string& path) {
    const json* ref = &value;
    if (value.is_object()) {
        if (!value.contains("ref") || value.size() != 1) {
            ctx.Error(path, "expected a reference {\"ref\": id} or {\"ref\": \"id/child/...\"}");
            return nullptr;
        }
        ref = &value["ref"];
    }
    long long id = 0;
    std::string rest;
    if (ref->is_number_integer()) {
        id = ref->get<long long>();
    } else if (ref->is_string()) {
        std::string s = ref->get<std::string>();
        auto slash = s.find('/');
        try {
            id = std::stoll(s.substr(0, slash));
        } catch (...) {
            ctx.Error(path, "reference '" + s + "' does not start with an object id");
            return nullptr;
        }
        if (slash != std::string::npos) rest = s.substr(slash + 1);
    } else {
        ctx.Error(path, "expected a reference {\"ref\": id}, got " + JsonTypeName(value));
        return nullptr;
    }
    auto it = ctx.ids ? ctx.ids->find(id) : decltype(ctx.ids->end()){};
    if (!ctx.ids || it == ctx.ids->end()) {
        ctx.Error(path, "dangling reference: no object with id " + std::to_string(id) + " in this file");
        return nullptr;
    }
    SceneObject* o = it->second;
    if (!rest.empty()) {
        Transform* t = o->GetTransform().Find(rest);
        if (!t) {
            ctx.Error(path, "dangling reference: object " + std::to_string(id) + " has no child '" + rest + "'");
            return nullptr;
        }
        o = &t->Owner();
    }
    return o;
}

// Points at the referenced file's own problems, which follow with their file and path.
static std::string SeeItsProblems(const std::vector<LoadError>& errors) {
    if (errors.empty()) return "";
    if (errors.size() == 1) return " (see " + errors.front().file + ")";
    return " (see the " + std::to_string(errors.size()) + " problems from " + errors.front().file + " on)";
}

static const json* PathValue(const json& value, const char* key, LoadContext& ctx, const std::string& path) {
    if (value.is_string()) return &value;
    if (value.is_object() && value.size() == 1 && value.contains(key) && value[key].is_string()) return &value[key];
    ctx.Error(path, std::string("expected a path string or {\"") + key + "\": \"path\"}, got " + JsonTypeName(value));
    return nullptr;
}

Asset* LoadAssetRef(const json& value, LoadContext& ctx, const std::string& path) {
    const json* p = PathValue(value, "asset", ctx, path);
    if (!p || !ctx.db) return nullptr;
    std::vector<LoadError> errors;
    Asset* a = ctx.db->LoadAsset(p->get<std::string>(), errors);
    if (!a) ctx.Error(path, "cannot load asset '" + p->get<std::string>() + "'" + SeeItsProblems(errors));
    // Problems inside the referenced asset are reported as they are (with their own file), once.
    if (ctx.errors) ctx.errors->insert(ctx.errors->end(), errors.begin(), errors.end());
    return a;
}

const Template* LoadTemplateRef(const json& value, LoadContext& ctx, const std::string& path) {
    const json* p = PathValue(value, "template", ctx, path);
    if (!p || !ctx.db) return nullptr;
    std::vector<LoadError> errors;
    const Template* t = ctx.db->LoadTemplate(p->get<std::string>(), errors);
    if (!t) ctx.Error(path, "cannot load template '" + p->get<std::string>() + "'" + SeeItsProblems(errors));
    if (ctx.errors) ctx.errors->insert(ctx.errors->end(), errors.begin(), errors.end());
    return t;
}

void ReadRecord(const TypeInfo& info, void* self, const json& j, LoadContext& ctx, const std::string& path) {
    if (!j.is_object()) {
        ctx.Error(path, "expected an object with the fields of " + info.name + ", got " + JsonTypeName(j));
        return;
    }
    for (auto& [key, value] : j.items()) {
        const FieldInfo* f = info.Field(key);
        if (!f) {
            std::vector<std::string_view> names;
            for (auto& field : info.fields) names.push_back(field.name);
            ctx.Error(path + "/" + key, "unknown field of " + info.name + DidYouMean(key, names));
            continue;
        }
        f->read(self, value, ctx, path + "/" + key);
    }
}

json WriteRecord(const TypeInfo& info, const void* self) {
    json out = json::object();
    for (auto& f : info.fields) out[f.name] = f.write(self);
    return out;
}

}  // namespace Quillway::Platform
