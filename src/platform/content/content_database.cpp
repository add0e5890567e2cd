#include "platform/content/content_database.h"

#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "platform/content/field_codec.h"
#include "platform/content/folder_file.h"
#include "platform/content/reflect.h"
#include "platform/content/suggest.h"
#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace Quillway::Platform {

namespace {

constexpr int kMaxTemplateDepth = 16;

// Removes a template from the expansion chain when its expansion ends, however it ends.
struct Expanding {
    std::vector<std::string>* chain;
    Expanding(ContentDatabase* db, const std::string& path) : chain(db ? &db->ExpandingTemplates() : nullptr) {
        if (chain) chain->push_back(path);
    }
    ~Expanding() {
        if (chain) chain->pop_back();
    }
};

std::map<std::string, ContentDatabase::FileLoader>& FileLoaders() {
    static std::map<std::string, ContentDatabase::FileLoader> loaders;
    return loaders;
}

std::string StripJson(std::string_view path) {
    std::string p(path);
    if (p.size() > 5 && p.ends_with(".json")) p.resize(p.size() - 5);
    return p;
}

}  // namespace

std::string JsonTypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        case json::value_t::number_float: return "a number";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        default: return "an unexpected value";
    }
}

Behaviour& AddBehaviourOf(SceneObject& o, std::unique_ptr<Behaviour> b, int order, unsigned hooks) {
    Behaviour& ref = *b;
    PrepareBehaviour(ref, order, hooks);
    o.AttachComponent(std::move(b));
    return ref;
}

ContentDatabase::ContentDatabase(fs::path root) : root_(std::move(root)) {}
ContentDatabase::~ContentDatabase() = default;

void ContentDatabase::RegisterFileLoader(std::string extension, FileLoader loader) {
    FileLoaders()[std::move(extension)] = std::move(loader);
}

bool ContentDatabase::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string_view part =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == ".." || part == "." || part.empty()) return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

bool ContentDatabase::IsValidSceneName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ')) return false;
    return true;
}

namespace {

std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else
            ++col;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// The parser's message without its "[json.exception...]" id.
std::string WithoutExceptionId(std::string what) {
    if (what.starts_with("[json.exception.")) {
        auto close = what.find("] ");
        if (close != std::string::npos) what.erase(0, close + 2);
    }
    return what;
}

// Where a number token the parser could not hold first appears as a value (outside strings).
std::optional<size_t> FindNumberToken(const std::string& text, const std::string& token) {
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (text.compare(i, token.size(), token) == 0)
            return i;
    }
    return std::nullopt;
}

}  // namespace

std::optional<json> ContentDatabase::ReadJson(const std::string& relativeFile, std::vector<LoadError>& errors) const {
    std::string text, why;
    switch (FolderFile::Read(root_, relativeFile, kMaxFileBytes, text, why)) {
        case FolderFile::Status::Missing:
            errors.push_back({relativeFile, "", "file not found in " + root_.string()});
            return std::nullopt;
        case FolderFile::Status::Refused: errors.push_back({relativeFile, "", why}); return std::nullopt;
        case FolderFile::Status::Unreadable:
            errors.push_back({relativeFile, "", why + "; refused"});
            return std::nullopt;
        case FolderFile::Status::Ok: break;
    }
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        auto pos = what.find("syntax error");
        errors.push_back({relativeFile, "",
                          "malformed JSON at " + LineAndColumn(text, e.byte) + ": " +
                              (pos != std::string::npos ? what.substr(pos) : WithoutExceptionId(what))});
        return std::nullopt;
    } catch (const json::exception& e) {
        // Not a syntax error but a value the parser cannot hold (a number beyond a double).
        std::string what = WithoutExceptionId(e.what());
        std::string where;
        auto quote = what.find('\'');
        if (quote != std::string::npos && what.back() == '\'') {
            std::string token = what.substr(quote + 1, what.size() - quote - 2);
            if (auto at = FindNumberToken(text, token)) where = " at " + LineAndColumn(text, *at);
        }
        errors.push_back({relativeFile, "", "malformed JSON" + where + ": " + what});
        return std::nullopt;
    }
}

std::vector<std::string> ContentDatabase::SceneNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(root_ / "scenes", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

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

Asset* ContentDatabase::LoadAsset(std::string_view rawPath, std::vector<LoadError>& errors) {
    std::string path(rawPath);
    if (!IsSafeRelativePath(path)) {
        errors.push_back({path, "", "asset paths are relative to the content folder, without '..'"});
        return nullptr;
    }
    fs::path ext = fs::path(path).extension();
    bool isJson = ext.empty() || ext == ".json";
    std::string key = isJson ? StripJson(path) : path;
    if (auto it = assets_.find(key); it != assets_.end()) {
        errors.insert(errors.end(), it->second.errors.begin(), it->second.errors.end());
        return it->second.asset.get();
    }
    if (!isJson) {
        auto loader = FileLoaders().find(ext.string());
        if (loader == FileLoaders().end()) {
            errors.push_back({path, "", "no loader for files of type " + ext.string()});
            return nullptr;
        }
        std::string error;
        fs::path resolved;
        if (FolderFile::Check(root_, path, resolved, error) == FolderFile::Status::Missing) {
            errors.push_back({path, "", "file not found in " + root_.string()});
            return nullptr;
        }
        std::error_code ec;
        if (error.empty() && fs::file_size(resolved, ec) > kMaxFileBytes)
            error = "is larger than the " + std::to_string(kMaxFileBytes) + " bytes a content file may hold; refused";
        if (!error.empty()) {
            errors.push_back({path, "", error});
            return nullptr;
        }
        auto asset = loader->second(resolved, error);
        if (!asset) {
            errors.push_back({path, "", error.empty() ? "could not be read" : error});
            return nullptr;
        }
        asset->path_ = key;
        asset->name_ = fs::path(path).stem().string();
        Asset* raw = asset.get();
        assets_[key] = {std::move(asset), {}};
        return raw;
    }
    std::string file = key + ".json";
    std::vector<LoadError> own;
    auto doc = ReadJson(file, own);
    Asset* result = nullptr;
    if (doc) {
        const TypeInfo* info = nullptr;
        if (!doc->is_object() || !doc->contains("class") || !(*doc)["class"].is_string()) {
            own.push_back({file, "/class",
                           "an asset file names its class, e.g. \"class\": \"Quillway.Model.Car.CarConfigDataSO\""});
        } else if (!(info = TypeRegistry::Get().Find((*doc)["class"].get<std::string>())) ||
                   info->kind != TypeKind::Asset) {
            own.push_back({file, "/class", "unknown asset class '" + (*doc)["class"].get<std::string>() + "'"});
        } else if (!info->createAsset) {
            own.push_back({file, "/class", "asset class '" + info->name + "' is abstract"});
        } else {
            auto asset = info->createAsset();
            asset->path_ = key;
            asset->name_ = fs::path(key).filename().string();
            asset->className_ = info->name;
            result = asset.get();
            // Cached before its fields are read, so that assets may refer to each other in cycles.
            assets_[key] = {std::move(asset), {}};
            for (auto& [k, v] : doc->items())
                if (k != "class" && k != "fields" && k != "comment")
                    own.push_back({file, "/" + k, "unknown key" + DidYouMean(k, {"class", "fields", "comment"})});
            std::vector<std::function<void()>> deferred;
            LoadContext ctx{this, file, &own, nullptr, nullptr, &deferred};
            if (doc->contains("fields")) ReadRecord(*info, info->fromBase(result), (*doc)["fields"], ctx, "/fields");
            result->OnLoaded(ctx);
            RemoveRepeatedErrors(own, 0);
            assets_[key].errors = own;
        }
    }
    errors.insert(errors.end(), own.begin(), own.end());
    return result;
}

std::vector<Asset*> ContentDatabase::LoadFolder(std::string_view folder, std::vector<LoadError>& errors) {
    std::vector<Asset*> out;
    if (!IsSafeRelativePath(folder)) return out;
    std::vector<std::string> files;
    std::error_code ec;
    // Every entry named *.json counts, so that one that is not a readable file is reported.
    for (fs::directory_iterator it(root_ / folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path().stem().string());
    std::sort(files.begin(), files.end());
    for (auto& f : files)
        if (Asset* a = LoadAsset(std::string(folder) + "/" + f, errors)) out.push_back(a);
    return out;
}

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

// --- references -------------------------------------------------------------------------------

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

void RemoveRepeatedErrors(std::vector<LoadError>& errors, size_t from) {
    std::unordered_set<std::string> seen;
    size_t out = from;
    for (size_t i = from; i < errors.size(); ++i)
        if (seen.insert(errors[i].ToString()).second) {
            if (out != i) errors[out] = std::move(errors[i]);
            ++out;
        }
    errors.resize(out);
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

// --- objects ----------------------------------------------------------------------------------

namespace {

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

void ReadComponentFields(Behaviour& b, const TypeInfo& info, const json& fields, LoadContext& ctx,
                         const std::string& path) {
    ReadRecord(info, info.fromBase(&b), fields, ctx, path);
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

}  // namespace

namespace {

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

fs::path FindContentRoot(const char* argv0) {
    if (const char* env = std::getenv("QW_CONTENT_DIR"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::exists(p / "content" / "scenes", ec)) return p / "content";
    return fs::path(QW_SOURCE_DIR) / "content";
}

}  // namespace Quillway::Platform
