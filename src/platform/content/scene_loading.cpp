#include <algorithm>
#include <functional>
#include <unordered_map>

#include "platform/content/content_database.h"
#include "platform/content/content_database_impl.h"
#include "platform/content/field_codec.h"
#include "platform/content/suggest.h"
#include "platform/core/scene.h"

// Scenes and the objects of a scene or template file: entries built in file order, template
// copies expanded in place, parent links checked as a whole, then poses, components and overrides.

using nlohmann::json;

namespace Quillway::Platform {

namespace {

constexpr int kMaxTemplateDepth = 16;

// "/objects/48 (Runner5, id 505)": the entry's path with what a designer searches the file for.
std::string ObjectPath(size_t index, const json& o) {
    std::string path = "/objects/" + std::to_string(index);
    std::string label;
    if (o.contains("name") && o["name"].is_string()) label = o["name"].get<std::string>();
    if (label.size() > 80) label = label.substr(0, 77) + "...";
    if (o.contains("id") && o["id"].is_number_integer())
        label += (label.empty() ? "id " : ", id ") + std::to_string(o["id"].get<long long>());
    return label.empty() ? path : path + " (" + label + ")";
}

std::string ObjectLabel(const SceneObject& o, const json& entry) {
    std::string label = "'" + o.Name() + "'";
    if (entry.contains("id") && entry["id"].is_number_integer())
        label += " (id " + std::to_string(entry["id"].get<long long>()) + ")";
    return label;
}

}  // namespace

std::unique_ptr<Scene> ContentDatabase::LoadScene(std::string_view name, std::vector<LoadError>& errors) {
    std::string file = "scenes/" + std::string(name) + ".json";
    if (!IsValidSceneName(name)) {
        errors.push_back({std::string(name), "",
                          "not a scene name: use the name of a file in content/scenes, without folders or '..'"});
        return nullptr;
    }
    size_t before = errors.size();
    auto doc = ReadJson(file, errors);
    if (!doc) return nullptr;
    if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
        errors.push_back({file, "", "a scene file holds an object with an \"objects\" array"});
        return nullptr;
    }
    for (auto& [key, value] : doc->items())
        if (key != "objects" && key != "comment")
            errors.push_back({file, "/" + key, "unknown key" + DidYouMean(key, {"objects", "comment"})});
    auto scene = std::make_unique<Scene>(std::string(name));
    std::unordered_map<long long, SceneObject*> ids;
    std::vector<std::function<void()>> deferred;
    bool overCap = false;
    LoadContext ctx{this, file, &errors, scene.get(), &ids, &deferred, &overCap};
    BuildObjects((*doc)["objects"], ctx, nullptr, 0);
    for (auto& d : deferred) d();
    RemoveRepeatedErrors(errors, before);
    if (errors.size() != before) return nullptr;
    return scene;
}

SceneObject* BuildObjects(const json& objects, LoadContext& ctx, Transform* parent, int depth) {
    if (depth > kMaxTemplateDepth) {
        ctx.Error("", "templates nest more than " + std::to_string(kMaxTemplateDepth) + " deep");
        return nullptr;
    }
    struct Pending {
        SceneObject* obj;
        const json* entry;
        std::string path;
        Transform* parentLink = nullptr;  // from the entry's "parent", once checked
        bool hasParent = false;
    };
    std::vector<Pending> built;
    std::vector<SceneObject*> roots;
    Scene& scene = *ctx.scene;
    static const std::vector<std::string_view> kKeys = {"id",         "name",     "layer",     "active",
                                                        "parent",     "position", "rotation",  "scale",
                                                        "components", "template", "overrides", "comment"};
    for (size_t i = 0; i < objects.size(); ++i) {
        const json& o = objects[i];
        if (scene.Objects().size() >= ContentDatabase::kMaxObjectsPerScene) {
            if (!ctx.overCap || !*ctx.overCap)
                ctx.Error("/objects/" + std::to_string(i),
                          "the scene would hold more than " + std::to_string(ContentDatabase::kMaxObjectsPerScene) +
                              " objects (templates that include each other many times?); refused");
            if (ctx.overCap) *ctx.overCap = true;
            break;
        }
        if (!o.is_object()) {
            ctx.Error("/objects/" + std::to_string(i), "expected an object, got " + JsonTypeName(o));
            continue;
        }
        std::string path = ObjectPath(i, o);
        for (auto& item : o.items()) {
            const std::string& k = item.key();
            if (std::find(kKeys.begin(), kKeys.end(), k) == kKeys.end())
                ctx.Error(path + "/" + k, "unknown key" + DidYouMean(k, kKeys));
        }
        std::string name = "Object";
        if (o.contains("name")) FieldCodec<std::string>::Read(o["name"], name, ctx, path + "/name");
        SceneObject* obj = nullptr;
        if (o.contains("template")) {
            const Template* t = LoadTemplateRef(o["template"], ctx, path + "/template");
            if (!t) continue;
            auto& chain = ctx.db->ExpandingTemplates();
            if (auto loop = std::find(chain.begin(), chain.end(), t->Path()); loop != chain.end()) {
                std::string ring;
                for (auto it = loop; it != chain.end(); ++it) ring += *it + ".json -> ";
                ctx.Error(path + "/template", "templates include themselves: " + ring + t->Path() + ".json");
                continue;
            }
            Expanding expanding(ctx.db, t->Path());
            std::unordered_map<long long, SceneObject*> ids;
            std::vector<std::function<void()>> deferred;
            LoadContext inner{ctx.db, t->Path() + ".json", ctx.errors, ctx.scene, &ids, &deferred, ctx.overCap};
            obj = BuildObjects(t->Objects(), inner, nullptr, depth + 1);
            for (auto& d : deferred) d();
            if (!obj) continue;
            if (o.contains("name")) obj->SetName(name);
        } else {
            obj = &scene.CreateObject(name);
        }
        if (o.contains("id")) {
            if (!o["id"].is_number_integer())
                ctx.Error(path + "/id", "expected an integer id");
            else if (ctx.ids && !ctx.ids->emplace(o["id"].get<long long>(), obj).second)
                ctx.Error(path + "/id", "duplicate id " + std::to_string(o["id"].get<long long>()));
        }
        if (o.contains("layer")) {
            int layer = 0;
            FieldCodec<int>::Read(o["layer"], layer, ctx, path + "/layer");
            if (layer < 0 || layer > 31) ctx.Error(path + "/layer", "layers are 0 to 31, got " + std::to_string(layer));
            obj->SetLayer(layer & 31);
        }
        if (o.contains("active")) {
            bool a = true;
            FieldCodec<bool>::Read(o["active"], a, ctx, path + "/active");
            obj->SetActiveSelfForLoad(a);
        }
        built.push_back({obj, &o, path});
    }
    // Parent links, checked as a whole so that a ring of any length is found in linear time.
    std::unordered_map<SceneObject*, size_t> indexOf;
    indexOf.reserve(built.size());
    for (size_t i = 0; i < built.size(); ++i) indexOf.emplace(built[i].obj, i);
    std::vector<long> parentIndex(built.size(), -1);
    for (size_t i = 0; i < built.size(); ++i) {
        Pending& b = built[i];
        const json& o = *b.entry;
        if (!o.contains("parent") || o["parent"].is_null()) continue;
        b.hasParent = true;
        if (!o["parent"].is_number_integer()) {
            ctx.Error(b.path + "/parent", "expected the id of the parent object");
            continue;
        }
        long long id = o["parent"].get<long long>();
        auto it = ctx.ids ? ctx.ids->find(id) : decltype(ctx.ids->end()){};
        if (!ctx.ids || it == ctx.ids->end()) {
            ctx.Error(b.path + "/parent", "dangling reference: no object with id " + std::to_string(id));
        } else if (it->second == b.obj) {
            ctx.Error(b.path + "/parent", "an object cannot be its own parent");
        } else {
            b.parentLink = &it->second->GetTransform();
            if (auto p = indexOf.find(it->second); p != indexOf.end()) parentIndex[i] = static_cast<long>(p->second);
        }
    }
    // 0: not seen, 1: on the walk in progress, 2: known to reach a root.
    std::vector<char> state(built.size(), 0);
    for (size_t start = 0; start < built.size(); ++start) {
        std::vector<size_t> walk;
        long at = static_cast<long>(start);
        while (at >= 0 && state[static_cast<size_t>(at)] == 0) {
            state[static_cast<size_t>(at)] = 1;
            walk.push_back(static_cast<size_t>(at));
            at = parentIndex[static_cast<size_t>(at)];
        }
        if (at >= 0 && state[static_cast<size_t>(at)] == 1) {
            // The walk came back to itself: report the ring once, at its first member in the file.
            auto first = std::find(walk.begin(), walk.end(), static_cast<size_t>(at));
            std::vector<size_t> ring(first, walk.end());
            size_t lowest = *std::min_element(ring.begin(), ring.end());
            std::string names;
            for (size_t k : ring) names += ObjectLabel(*built[k].obj, *built[k].entry) + " -> ";
            names += ObjectLabel(*built[ring.front()].obj, *built[ring.front()].entry);
            ctx.Error(built[lowest].path + "/parent", "parent links form a ring: " + names);
            for (size_t k : ring) built[k].parentLink = nullptr;
        }
        for (size_t k : walk) state[k] = 2;
    }
    for (auto& b : built) {
        if (b.parentLink)
            b.obj->GetTransform().AttachForLoad(b.parentLink);
        else if (!b.hasParent) {
            roots.push_back(b.obj);
            if (parent) b.obj->GetTransform().AttachForLoad(parent);
        }
    }
    // Transforms (local to the parent), then components and overrides.
    for (auto& b : built) {
        const json& o = *b.entry;
        ApplyTransform(o, *b.obj, ctx, b.path);
        if (o.contains("components")) AddComponents(o["components"], *b.obj, ctx, b.path + "/components");
        if (o.contains("overrides")) {
            if (!o.contains("template"))
                ctx.Error(b.path + "/overrides", "overrides apply to template copies only");
            else
                ApplyOverrides(o["overrides"], *b.obj, ctx, b.path + "/overrides");
        }
    }
    if (depth > 0 && roots.size() != 1) {
        ctx.Error("/objects", "a template has exactly one root object (one without a parent), found " +
                                  std::to_string(roots.size()));
        return nullptr;
    }
    return roots.empty() ? nullptr : roots.front();
}

}  // namespace Quillway::Platform
