#include <typeindex>

#include "platform/content/content_database_impl.h"
#include "platform/content/field_codec.h"
#include "platform/content/reflect.h"
#include "platform/content/suggest.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"

// What one object entry sets on its object once the objects of its file exist: the local pose,
// the components with their fields, and the overrides of a template copy.

using nlohmann::json;

namespace Quillway::Platform {

Behaviour& AddBehaviourOf(SceneObject& o, std::unique_ptr<Behaviour> b, int order, unsigned hooks) {
    Behaviour& ref = *b;
    PrepareBehaviour(ref, order, hooks);
    o.AttachComponent(std::move(b));
    return ref;
}

namespace {

void ReadComponentFields(Behaviour& b, const TypeInfo& info, const json& fields, LoadContext& ctx,
                         const std::string& path) {
    ReadRecord(info, info.fromBase(&b), fields, ctx, path);
}

}  // namespace

void ApplyTransform(const json& o, SceneObject& obj, LoadContext& ctx, const std::string& path) {
    Transform& t = obj.GetTransform();
    if (o.contains("position")) {
        Vec3 p;
        FieldCodec<Vec3>::Read(o["position"], p, ctx, path + "/position");
        t.SetLocalPosition(p);
    }
    if (o.contains("rotation")) {
        Quat q;
        FieldCodec<Quat>::Read(o["rotation"], q, ctx, path + "/rotation");
        t.SetLocalRotation(q);
    }
    if (o.contains("scale")) {
        Vec3 s;
        if (o["scale"].is_number()) {
            float uniform = 1;
            FieldCodec<float>::Read(o["scale"], uniform, ctx, path + "/scale");
            s = Vec3::One() * uniform;
        } else
            FieldCodec<Vec3>::Read(o["scale"], s, ctx, path + "/scale");
        t.SetLocalScale(s);
    }
}

void AddComponents(const json& comps, SceneObject& obj, LoadContext& ctx, const std::string& path) {
    if (!comps.is_array()) {
        ctx.Error(path, "expected an array of components, got " + JsonTypeName(comps));
        return;
    }
    for (size_t i = 0; i < comps.size(); ++i) {
        const json& c = comps[i];
        std::string cpath = path + "/" + std::to_string(i);
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            ctx.Error(cpath, "a component is an object with a \"type\" name");
            continue;
        }
        std::string typeName = c["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Get().Find(typeName);
        if (!info || info->kind != TypeKind::Behaviour) {
            std::vector<std::string_view> names;
            for (const TypeInfo* t : TypeRegistry::Get().All())
                if (t->kind == TypeKind::Behaviour) names.push_back(t->name);
            ctx.Error(cpath + "/type", "unknown component type '" + typeName + "'" + DidYouMean(typeName, names));
            continue;
        }
        if (!info->addComponent) {
            ctx.Error(cpath + "/type", "component type '" + typeName + "' is abstract");
            continue;
        }
        for (auto& [k, v] : c.items())
            if (k != "type" && k != "fields" && k != "enabled" && k != "comment")
                ctx.Error(cpath + "/" + k, "unknown key" + DidYouMean(k, {"type", "fields", "enabled", "comment"}));
        Behaviour& b = info->addComponent(obj);
        if (c.contains("enabled")) {
            bool enabled = true;
            FieldCodec<bool>::Read(c["enabled"], enabled, ctx, cpath + "/enabled");
            b.SetEnabled(enabled);
        }
        if (c.contains("fields")) ReadComponentFields(b, *info, c["fields"], ctx, cpath + "/fields");
    }
}

// Overrides on a template copy: {"child/path" or "": {"active", "position", ..., "components": {"Type": {fields}}}}
void ApplyOverrides(const json& overrides, SceneObject& root, LoadContext& ctx, const std::string& path) {
    if (!overrides.is_object()) {
        ctx.Error(path, "expected an object of overrides by child path, got " + JsonTypeName(overrides));
        return;
    }
    for (auto& [childPath, ov] : overrides.items()) {
        std::string opath = path + "/" + childPath;
        SceneObject* target = &root;
        if (!childPath.empty()) {
            Transform* t = root.GetTransform().Find(childPath);
            if (!t) {
                ctx.Error(opath, "the template has no child '" + childPath + "'");
                continue;
            }
            target = &t->Owner();
        }
        if (!ov.is_object()) {
            ctx.Error(opath, "expected an object");
            continue;
        }
        for (auto& [k, v] : ov.items()) {
            if (k == "position" || k == "rotation" || k == "scale") continue;
            if (k == "active") {
                bool a = true;
                FieldCodec<bool>::Read(v, a, ctx, opath + "/active");
                target->SetActiveSelfForLoad(a);
            } else if (k == "layer") {
                int layer = 0;
                FieldCodec<int>::Read(v, layer, ctx, opath + "/layer");
                if (layer < 0 || layer > 31)
                    ctx.Error(opath + "/layer", "layers are 0 to 31, got " + std::to_string(layer));
                target->SetLayer(layer & 31);
            } else if (k == "name") {
                std::string n;
                FieldCodec<std::string>::Read(v, n, ctx, opath + "/name");
                target->SetName(n);
            } else if (k == "components") {
                if (!v.is_object()) {
                    ctx.Error(opath + "/components", "expected {\"TypeName\": {fields}}");
                    continue;
                }
                for (auto& [typeName, fields] : v.items()) {
                    const TypeInfo* info = TypeRegistry::Get().Find(typeName);
                    Behaviour* found = nullptr;
                    if (info)
                        for (auto& c : target->Components())
                            if (Behaviour& b = *c; std::type_index(typeid(b)) == info->type) {
                                found = c.get();
                                break;
                            }
                    if (!found) {
                        ctx.Error(opath + "/components/" + typeName, "the object has no component '" + typeName + "'");
                        continue;
                    }
                    ReadComponentFields(*found, *info, fields, ctx, opath + "/components/" + typeName);
                }
            } else if (k != "comment") {
                ctx.Error(opath + "/" + k,
                          "unknown override key" + DidYouMean(k, {"active", "layer", "name", "position", "rotation",
                                                                  "scale", "components", "comment"}));
            }
        }
        ApplyTransform(ov, *target, ctx, opath);
    }
}

}  // namespace Quillway::Platform
