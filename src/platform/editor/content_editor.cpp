#include "platform/editor/content_editor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "platform/content/content_database.h"
#include "platform/content/folder_file.h"
#include "platform/core/scene.h"
#include "platform/services/atomic_file.h"

// The commands on a file's text. Every edit builds the candidate text, checks it by loading it as
// the game would (a fresh database reading the candidate in place of the file), and only then
// keeps it with the step's undo entry.

namespace fs = std::filesystem;
using nlohmann::json;

namespace Quillway::Platform {

namespace {

// Steps kept for undo: at most this many, holding at most this many bytes of text together.
constexpr size_t kMaxEditHistory = 256;
constexpr size_t kMaxEditHistoryBytes = 64u << 20;
constexpr std::string_view kEditableObjectKeys[] = {"name", "layer", "active", "position", "rotation", "scale"};

std::vector<std::string> EditorSplitPath(std::string_view s) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('/', start);
        if (end == std::string_view::npos) end = s.size();
        parts.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string EditorJoin(const std::vector<std::string>& parts, size_t from) {
    std::string out;
    for (size_t i = from; i < parts.size(); ++i) out += (i > from ? "/" : "") + parts[i];
    return out;
}

std::optional<long long> EditorWholeNumber(std::string_view s) {
    long long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<long long> EntryId(const json& entry) {
    if (entry.is_object() && entry.contains("id") && entry["id"].is_number_integer())
        return entry["id"].get<long long>();
    return std::nullopt;
}

std::optional<long long> EntryParent(const json& entry) {
    if (entry.is_object() && entry.contains("parent") && entry["parent"].is_number_integer())
        return entry["parent"].get<long long>();
    return std::nullopt;
}

std::string EntryName(const json& entry) {
    return entry.is_object() && entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>()
                                                                                    : "Object";
}

std::optional<std::string> EntryTemplate(const json& entry) {
    if (!entry.is_object() || !entry.contains("template")) return std::nullopt;
    const json& t = entry["template"];
    if (t.is_string()) return t.get<std::string>();
    if (t.is_object() && t.contains("template") && t["template"].is_string()) return t["template"].get<std::string>();
    return std::nullopt;
}

std::string EntryLabel(const json& entry) {
    std::string label = "'" + EntryName(entry) + "'";
    if (auto id = EntryId(entry)) label += " (id " + std::to_string(*id) + ")";
    return label;
}

std::string EditorWithoutJson(std::string_view path) {
    std::string s(path);
    if (s.size() > 5 && s.ends_with(".json")) s.resize(s.size() - 5);
    return s;
}

// The entries whose parent chain in the file reaches `root`, `root` first, in file order after it.
std::vector<size_t> EntrySubtree(const json& objects, size_t root) {
    std::vector<size_t> out{root};
    std::set<long long> ids;
    if (auto id = EntryId(objects[root])) ids.insert(*id);
    // Parents may follow their children in the file: repeat until nothing joins.
    for (bool grew = !ids.empty(); grew;) {
        grew = false;
        for (size_t i = 0; i < objects.size(); ++i) {
            auto parent = EntryParent(objects[i]);
            if (!parent || !ids.count(*parent) || std::find(out.begin(), out.end(), i) != out.end()) continue;
            out.push_back(i);
            if (auto id = EntryId(objects[i])) ids.insert(*id);
            grew = true;
        }
    }
    return out;
}

// The paths of every {"ref": N} or {"ref": "N/..."} under `value` whose N is in `ids`.
void FindCopyRefs(const json& value, JsonText::Path& at, const std::set<long long>& ids,
                  std::vector<std::pair<JsonText::Path, json>>& out, const std::map<long long, long long>& renamed) {
    if (value.is_object()) {
        if (value.size() == 1 && value.contains("ref")) {
            const json& r = value["ref"];
            if (r.is_number_integer() && renamed.count(r.get<long long>())) {
                at.push_back("ref");
                out.emplace_back(at, renamed.at(r.get<long long>()));
                at.pop_back();
            } else if (r.is_string()) {
                std::string s = r.get<std::string>();
                auto slash = s.find('/');
                auto id = EditorWholeNumber(std::string_view(s).substr(0, slash));
                if (id && renamed.count(*id)) {
                    at.push_back("ref");
                    out.emplace_back(
                        at, std::to_string(renamed.at(*id)) + (slash == std::string::npos ? "" : s.substr(slash)));
                    at.pop_back();
                }
            }
            return;
        }
        for (auto& [k, v] : value.items()) {
            at.push_back(k);
            FindCopyRefs(v, at, ids, out, renamed);
            at.pop_back();
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            at.push_back(std::to_string(i));
            FindCopyRefs(value[i], at, ids, out, renamed);
            at.pop_back();
        }
    }
}

}  // namespace

ContentEditor::ContentEditor(fs::path contentRoot) : root_(std::move(contentRoot)) {}

ContentEditor::File* ContentEditor::Current() { return current_ < files_.size() ? &files_[current_] : nullptr; }
const ContentEditor::File* ContentEditor::Current() const {
    return current_ < files_.size() ? &files_[current_] : nullptr;
}
std::string ContentEditor::CurrentFile() const { return Current() ? Current()->path : ""; }
std::string ContentEditor::CurrentText() const { return Current() ? Current()->text.Text() : ""; }
bool ContentEditor::CanUndo() const { return Current() && !Current()->undo.empty(); }
bool ContentEditor::CanRedo() const { return Current() && !Current()->redo.empty(); }
bool ContentEditor::HasUnsavedEdits() const {
    return std::any_of(files_.begin(), files_.end(), [](const File& f) { return f.text.Text() != f.saved; });
}

bool ContentEditor::Open(std::string_view what, std::string& result) {
    std::string path = EditorWithoutJson(what);
    std::string sceneName;
    Kind kind = Kind::Asset;
    if (ContentDatabase::IsValidSceneName(path) || path.starts_with("scenes/")) {
        sceneName = path.starts_with("scenes/") ? path.substr(7) : path;
        if (!ContentDatabase::IsValidSceneName(sceneName)) {
            result = "'" + std::string(what) + "' is no scene name (a file directly in scenes/)";
            return false;
        }
        path = "scenes/" + sceneName;
        kind = Kind::Scene;
    } else if (path.starts_with("templates/")) {
        kind = Kind::Template;
    }
    if (!ContentDatabase::IsSafeRelativePath(path)) {
        result = "'" + std::string(what) + "' is no path inside the content folder";
        return false;
    }
    path += ".json";
    std::string text, why;
    const bool read =
        FolderFile::Read(root_, path, ContentDatabase::kMaxFileBytes, text, why) == FolderFile::Status::Ok;
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i].path == path) {
            if (current_ != i) selection_.reset();
            current_ = i;
            result = "opened " + path;
            // Unedited, it is read again: another program may have saved it since.
            if (!read || files_[i].text.Text() != files_[i].saved || text == files_[i].saved) return true;
            files_.erase(files_.begin() + static_cast<long>(i));
            break;
        }
    if (!read) {
        result = path + ": " + (why.empty() ? "no such file in " + root_.string() : why);
        return false;
    }
    auto parsed = JsonText::Parse(text);
    if (!parsed) {
        result = path + ": not valid JSON; mend it first (--validate says where)";
        return false;
    }
    files_.push_back(File{path, sceneName, kind, text, std::move(*parsed), {}, {}});
    current_ = files_.size() - 1;
    selection_.reset();
    result = "opened " + path;
    return true;
}

std::string ContentEditor::Check(const File& f, const std::string& candidate) const {
    ContentDatabase db(root_);
    // Other files edited and not yet saved count as they stand (a scene over an edited template).
    for (const File& other : files_)
        if (&other != &f && other.text.Text() != other.saved) db.SetOverlay(other.path, other.text.Text());
    db.SetOverlay(f.path, candidate);
    std::vector<LoadError> errors;
    switch (f.kind) {
        case Kind::Scene: db.LoadScene(f.sceneName, errors); break;
        case Kind::Template:
            if (!db.LoadTemplate(f.path, errors)) break;
            // The scenes that copy it may override its parts: those that name it are loaded too.
            for (const std::string& scene : db.SceneNames()) {
                std::string text, why;
                const std::string file = "scenes/" + scene + ".json";
                if (FolderFile::Read(root_, file, ContentDatabase::kMaxFileBytes, text, why) !=
                        FolderFile::Status::Ok ||
                    text.find("\"" + EditorWithoutJson(f.path) + "\"") == std::string::npos)
                    continue;
                db.LoadScene(scene, errors);
                if (!errors.empty()) break;
            }
            break;
        case Kind::Asset: db.LoadAsset(f.path, errors); break;
    }
    return errors.empty() ? "" : errors.front().ToString();
}

bool ContentEditor::Edit(File& f, const std::string& candidate, const std::string& what, std::string& result) {
    if (std::string problem = Check(f, candidate); !problem.empty()) {
        result = "refused: " + problem;
        return false;
    }
    f.undo.push_back({f.text.Text(), what});
    size_t bytes = 0;
    for (const Step& step : f.undo) bytes += step.text.size();
    while (f.undo.size() > 1 && (f.undo.size() > kMaxEditHistory || bytes > kMaxEditHistoryBytes)) {
        bytes -= f.undo.front().text.size();
        f.undo.erase(f.undo.begin());
    }
    f.redo.clear();
    f.text = *JsonText::Parse(candidate);
    result = what;
    return true;
}

bool ContentEditor::TemplateHas(const json& entry, const std::vector<std::string>& parts, int depth) const {
    auto path = EntryTemplate(entry);
    if (!path || depth > 16 || !ContentDatabase::IsSafeRelativePath(EditorWithoutJson(*path))) return false;
    std::string text, why;
    if (FolderFile::Read(root_, EditorWithoutJson(*path) + ".json", ContentDatabase::kMaxFileBytes, text, why) !=
        FolderFile::Status::Ok)
        return false;
    json doc = json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) return false;
    const json& objects = doc["objects"];
    const json* at = nullptr;
    for (const json& o : objects)
        if (!EntryParent(o)) at = &o;
    for (size_t k = 0; at && k < parts.size(); ++k) {
        const json* next = nullptr;
        auto id = EntryId(*at);
        // The first child of the name, as an override's path finds it.
        for (const json& o : objects)
            if (!next && id && EntryParent(o) == id && EntryName(o) == parts[k]) next = &o;
        if (!next)
            return TemplateHas(*at, std::vector<std::string>(parts.begin() + static_cast<long>(k), parts.end()),
                               depth + 1);
        at = next;
    }
    return at != nullptr;
}

bool ContentEditor::Resolve(const File& f, const std::vector<std::string>& parts, const std::vector<int>* nth,
                            Target& t, std::string& error) const {
    if (f.kind == Kind::Asset) {
        error = f.path + " is an asset: it has fields, no objects (use set FIELD VALUE)";
        return false;
    }
    const json objects = f.text.Get({"objects"}).value_or(json::array());
    std::vector<size_t> matches;
    auto id = nth ? std::nullopt : EditorWholeNumber(parts[0]);
    if (id) {
        for (size_t i = 0; i < objects.size(); ++i)
            if (EntryId(objects[i]) == id) matches.push_back(i);
    } else {
        for (size_t i = 0; i < objects.size(); ++i)
            if (!EntryParent(objects[i]) && EntryName(objects[i]) == parts[0]) matches.push_back(i);
    }
    for (size_t k = 1;; ++k) {
        std::string so_far;
        for (size_t j = 0; j < k; ++j) so_far += (j ? "/" : "") + parts[j];
        // An object met in the running scene: the how-manieth of its name among its siblings.
        if (nth && (*nth)[k - 1] >= 0 && matches.size() > static_cast<size_t>((*nth)[k - 1]))
            matches = {matches[static_cast<size_t>((*nth)[k - 1])]};
        if (matches.empty()) {
            error = "no object '" + so_far + "' in " + f.path;
            return false;
        }
        if (matches.size() > 1) {
            error = "'" + so_far + "' names " + std::to_string(matches.size()) + " objects in " + f.path +
                    ": name one by its id (";
            for (size_t m = 0; m < matches.size(); ++m)
                error +=
                    (m ? ", " : "") + (EntryId(objects[matches[m]]) ? std::to_string(*EntryId(objects[matches[m]]))
                                                                    : "no id, entry " + std::to_string(matches[m]));
            error += ")";
            return false;
        }
        const size_t at = matches.front();
        if (k == parts.size()) {
            t = {at, "", EntryLabel(objects[at])};
            return true;
        }
        matches.clear();
        if (auto id = EntryId(objects[at]))
            for (size_t i = 0; i < objects.size(); ++i)
                if (EntryParent(objects[i]) == id && EntryName(objects[i]) == parts[k]) matches.push_back(i);
        if (matches.empty() && EntryTemplate(objects[at])) {
            // The rest of the path is inside the template copy: an override's child path.
            std::vector<std::string> rest(parts.begin() + static_cast<long>(k), parts.end());
            if (nth && std::any_of(nth->begin() + static_cast<long>(k), nth->end(), [](int n) { return n != 0; })) {
                error = "'" + EditorJoin(parts, k) + "' shares its name with a sibling before it in the copy of " +
                        *EntryTemplate(objects[at]) + ": an override reaches the first of a name only";
                return false;
            }
            if (!TemplateHas(objects[at], rest, 0)) {
                error = "no object '" + EditorJoin(parts, k) + "' in the copy of " + *EntryTemplate(objects[at]) +
                        " that " + EntryLabel(objects[at]) + " is";
                return false;
            }
            t = {at, EditorJoin(parts, k), EntryLabel(objects[at]) + " / " + EditorJoin(parts, k)};
            return true;
        }
    }
}

bool ContentEditor::Selected(Target& t, std::string& error) const {
    const File* f = Current();
    if (!f || !selection_) {
        error = "no object selected (select ID or select NAME/PATH first)";
        return false;
    }
    const json objects = f->text.Get({"objects"}).value_or(json::array());
    size_t index = selection_->index;
    if (selection_->id) {
        index = objects.size();
        for (size_t i = 0; i < objects.size(); ++i)
            if (EntryId(objects[i]) == selection_->id) index = i;
    }
    if (index >= objects.size()) {
        error = "the selected object is no longer in " + f->path;
        return false;
    }
    t = {index, selection_->below,
         EntryLabel(objects[index]) + (selection_->below.empty() ? "" : " / " + selection_->below)};
    return true;
}

std::string ContentEditor::SelectedPath() const {
    Target t;
    std::string error;
    if (!Selected(t, error)) return "";
    const json entry = Current()->text.Get({"objects", std::to_string(t.entry)}).value_or(json());
    std::string head = EntryId(entry) ? std::to_string(*EntryId(entry)) : EntryName(entry);
    return t.below.empty() ? head : head + "/" + t.below;
}

bool ContentEditor::Select(std::string_view object, std::string& result) {
    File* f = Current();
    Target t;
    if (!f) {
        result = "no file open";
        return false;
    }
    if (!Resolve(*f, EditorSplitPath(object), nullptr, t, result)) return false;
    const json entry = *f->text.Get({"objects", std::to_string(t.entry)});
    selection_ = Selection{EntryId(entry), t.entry, t.below};
    result = "selected " + t.label;
    return true;
}

bool ContentEditor::SelectRunning(const std::vector<std::string>& names, const std::vector<int>& nth,
                                  std::string& result) {
    File* f = Current();
    Target t;
    if (!f || names.empty() || names.size() != nth.size()) {
        result = "no file open";
        return false;
    }
    if (!Resolve(*f, names, &nth, t, result)) return false;
    const json entry = *f->text.Get({"objects", std::to_string(t.entry)});
    selection_ = Selection{EntryId(entry), t.entry, t.below};
    result = "selected " + t.label;
    return true;
}

bool ContentEditor::ReferenceTo(const std::vector<std::string>& names, const std::vector<int>& nth, json& ref,
                                std::string& error) const {
    const File* f = Current();
    Target t;
    if (!f || names.empty() || names.size() != nth.size()) {
        error = "no file open";
        return false;
    }
    if (!Resolve(*f, names, &nth, t, error)) return false;
    const auto id = EntryId(f->text.Get({"objects", std::to_string(t.entry)}).value_or(json()));
    if (!id) {
        error = t.label + " has no id in " + f->path + " to be referred to by";
        return false;
    }
    ref = {{"ref", t.below.empty() ? json(*id) : json(std::to_string(*id) + "/" + t.below)}};
    return true;
}

void ContentEditor::Deselect() { selection_.reset(); }

JsonText::Path ContentEditor::KeyPath(const Target& t, const std::string& key) const {
    if (t.below.empty()) return {"objects", std::to_string(t.entry), key};
    return {"objects", std::to_string(t.entry), "overrides", t.below, key};
}

std::optional<JsonText::Path> ContentEditor::FieldPath(const File& f, const Target& t, std::string_view type,
                                                       std::string_view field, std::string& error) const {
    JsonText::Path path;
    const std::vector<std::string> fieldParts = EditorSplitPath(field);
    if (std::find(fieldParts.begin(), fieldParts.end(), "") != fieldParts.end()) {
        error = "'" + std::string(field) + "' is no field path (names joined by '/')";
        return std::nullopt;
    }
    if (f.kind == Kind::Asset) {
        path = {"fields"};
    } else if (t.below.empty()) {
        const std::string entry = std::to_string(t.entry);
        const json components = f.text.Get({"objects", entry, "components"}).value_or(json::array());
        for (size_t i = 0; i < components.size() && path.empty(); ++i)
            if (components[i].is_object() && components[i].value("type", "") == type)
                path = {"objects", entry, "components", std::to_string(i), "fields"};
        if (path.empty() && f.text.Has({"objects", entry, "template"}))
            path = {"objects", entry, "overrides", "", "components", std::string(type)};
        if (path.empty()) {
            error = t.label + " has no component " + std::string(type);
            return std::nullopt;
        }
    } else {
        path = {"objects", std::to_string(t.entry), "overrides", t.below, "components", std::string(type)};
    }
    path.insert(path.end(), fieldParts.begin(), fieldParts.end());
    return path;
}

bool ContentEditor::SetField(std::string_view type, std::string_view field, const json& value, std::string& result) {
    File* f = Current();
    if (!f) {
        result = "no file open";
        return false;
    }
    Target t;
    if (f->kind != Kind::Asset && !Selected(t, result)) return false;
    JsonText::Path path;
    const bool objectKey = type.empty() && std::find(std::begin(kEditableObjectKeys), std::end(kEditableObjectKeys),
                                                     field) != std::end(kEditableObjectKeys);
    if (f->kind != Kind::Asset && type.empty() && !objectKey) {
        result = "'" + std::string(field) +
                 "' is no key of an object (name, layer, active, position, rotation, scale); a component's field "
                 "is set with its type: set TYPE FIELD VALUE";
        return false;
    }
    if (objectKey && f->kind != Kind::Asset) {
        path = KeyPath(t, std::string(field));
    } else {
        auto p = FieldPath(*f, t, type, field, result);
        if (!p) return false;
        path = *p;
    }
    JsonText candidate = f->text;
    if (!candidate.Set(path, value)) {
        result = "no place for '" + std::string(field) + "' in " + f->path + " (an index past a list's end?)";
        return false;
    }
    std::string what = "set " + (t.label.empty() ? f->path : t.label) + " " +
                       (type.empty() ? "" : std::string(type) + " ") + std::string(field) + " to " +
                       JsonText::Format(value);
    return Edit(*f, candidate.Text(), what, result);
}

bool ContentEditor::Move(double x, double y, double z, std::string& result) {
    std::string ignored;
    if (!SetField("", "position", json::array({x, y, z}), result)) return false;
    Target t;
    Selected(t, ignored);
    result = "moved " + t.label + " to " + JsonText::Format(json::array({x, y, z}));
    Current()->undo.back().what = result;
    return true;
}

bool ContentEditor::Turn(double degrees, std::string& result) {
    Target t;
    if (!Selected(t, result)) return false;
    json rotation = Current()->text.Get(KeyPath(t, "rotation")).value_or(json::array({0, 0, 0}));
    if (!rotation.is_array() || rotation.size() != 3) rotation = json::array({0, 0, 0});
    rotation[1] = degrees;
    if (!SetField("", "rotation", rotation, result)) return false;
    result = "turned " + t.label + " to " + JsonText::Format(json(degrees)) + " degrees";
    Current()->undo.back().what = result;
    return true;
}

bool ContentEditor::Add(std::string_view templatePath, std::string_view name, std::string& result) {
    File* f = Current();
    if (!f || f->kind == Kind::Asset) {
        result = "add puts an object in a scene or template: open one first";
        return false;
    }
    const std::string path = EditorWithoutJson(templatePath);
    ContentDatabase db(root_);
    if (!path.starts_with("templates/") || !db.HasFile(path + ".json")) {
        result = "no template '" + std::string(templatePath) + "' (a file under templates/, e.g. templates/level/rock)";
        return false;
    }
    const json objects = f->text.Get({"objects"}).value_or(json::array());
    long long next = 1;
    std::optional<long long> root;
    for (const json& o : objects) {
        if (auto id = EntryId(o)) next = std::max(next, *id + 1);
        if (!EntryParent(o) && !root) root = EntryId(o);
    }
    std::string entry = "{\"id\": " + std::to_string(next);
    if (!name.empty()) entry += ", \"name\": " + json(std::string(name)).dump();
    // A template holds one root: what is added to one goes under it.
    if (f->kind == Kind::Template && root) entry += ", \"parent\": " + std::to_string(*root);
    entry += ", \"template\": " + json(path).dump() + ", \"position\": [0, 0, 0]}";
    JsonText candidate = f->text;
    if (!candidate.AppendRaw({"objects"}, entry)) {
        result = f->path + " has no \"objects\" list";
        return false;
    }
    if (!Edit(*f, candidate.Text(), "added id " + std::to_string(next) + " from " + path, result)) return false;
    selection_ = Selection{next, objects.size(), ""};
    return true;
}

bool ContentEditor::Duplicate(std::string& result) {
    Target t;
    if (!Selected(t, result)) return false;
    if (!t.below.empty()) {
        result = t.label + " is part of a template copy: duplicate the copy itself";
        return false;
    }
    File& f = *Current();
    const json objects = *f.text.Get({"objects"});
    std::vector<size_t> subtree = EntrySubtree(objects, t.entry);
    long long next = 1;
    for (const json& o : objects)
        if (auto id = EntryId(o)) next = std::max(next, *id + 1);
    std::map<long long, long long> renamed;
    std::set<long long> ids;
    for (size_t i : subtree)
        if (auto id = EntryId(objects[i])) {
            renamed[*id] = next++;
            ids.insert(*id);
        }
    JsonText candidate = f.text;
    for (size_t i : subtree) {
        // The entry as written, with its ids and the references inside the copy moved to the new ids.
        JsonText copy = *JsonText::Parse(*f.text.RawText({"objects", std::to_string(i)}));
        if (auto id = EntryId(objects[i])) copy.Set({"id"}, renamed[*id]);
        if (auto parent = EntryParent(objects[i]); parent && renamed.count(*parent))
            copy.Set({"parent"}, renamed[*parent]);
        std::vector<std::pair<JsonText::Path, json>> refs;
        JsonText::Path at;
        for (const char* key : {"components", "overrides"})
            if (objects[i].contains(key)) {
                at = {key};
                FindCopyRefs(objects[i][key], at, ids, refs, renamed);
            }
        for (auto& [path, value] : refs) copy.Set(path, value);
        candidate.AppendRaw({"objects"}, copy.Text());
    }
    const auto first = EntryId(objects[t.entry]);
    std::string what = "duplicated " + t.label + (first ? " as id " + std::to_string(renamed[*first]) : "") + " (" +
                       std::to_string(subtree.size()) + (subtree.size() == 1 ? " object)" : " objects)");
    if (!Edit(f, candidate.Text(), what, result)) return false;
    selection_ = Selection{first ? std::optional<long long>(renamed[*first]) : std::nullopt, objects.size(), ""};
    return true;
}

bool ContentEditor::Delete(std::string& result) {
    Target t;
    if (!Selected(t, result)) return false;
    if (!t.below.empty()) {
        result = t.label + " is part of a template copy: deactivate it (set active false) or delete the copy";
        return false;
    }
    File& f = *Current();
    const json objects = *f.text.Get({"objects"});
    std::vector<size_t> subtree = EntrySubtree(objects, t.entry);
    std::sort(subtree.rbegin(), subtree.rend());
    JsonText candidate = f.text;
    for (size_t i : subtree) candidate.Remove({"objects", std::to_string(i)});
    std::string what =
        "deleted " + t.label + " (" + std::to_string(subtree.size()) + (subtree.size() == 1 ? " object)" : " objects)");
    if (!Edit(f, candidate.Text(), what, result)) return false;
    selection_.reset();
    return true;
}

bool ContentEditor::Undo(std::string& result) { return Travel(true, result); }

bool ContentEditor::Redo(std::string& result) { return Travel(false, result); }

// Undo and redo are one move between the two histories: the step taken off one goes on the other.
bool ContentEditor::Travel(bool back, std::string& result) {
    File* f = Current();
    std::vector<Step>* from = f ? (back ? &f->undo : &f->redo) : nullptr;
    if (!from || from->empty()) {
        result = back ? "nothing to undo" : "nothing to redo";
        return false;
    }
    Step step = std::move(from->back());
    from->pop_back();
    (back ? f->redo : f->undo).push_back({f->text.Text(), step.what});
    f->text = *JsonText::Parse(step.text);
    result = (back ? "undid: " : "redid: ") + step.what;
    return true;
}

bool ContentEditor::Save(bool current, std::string& result) {
    result.clear();
    for (size_t i = 0; i < files_.size(); ++i) {
        File& f = files_[i];
        if (f.text.Text() == f.saved && !(current && i == current_)) continue;
        std::string why, onDisk;
        // Another program's save since the editor read the file is not overwritten.
        if (FolderFile::Read(root_, f.path, ContentDatabase::kMaxFileBytes, onDisk, why) == FolderFile::Status::Ok &&
            onDisk != f.saved) {
            result +=
                (result.empty() ? "" : "\n") + f.path +
                ": not saved: another program changed the file since the editor read it (undo your edits and open it "
                "again to edit what it holds now)";
            return false;
        }
        why.clear();
        // The atomic write makes a new file of its own: the content file keeps the access it had.
        std::error_code ec;
        const fs::perms access = fs::status(root_ / f.path, ec).permissions();
        if (!AtomicFile::Replace(root_ / f.path, f.text.Text(), &why)) {
            result += (result.empty() ? "" : "\n") + f.path + ": not saved: " + why;
            return false;
        }
        if (!ec) fs::permissions(root_ / f.path, access, ec);
        f.saved = f.text.Text();
        result += (result.empty() ? "" : "\n") + ("saved " + f.path);
    }
    if (result.empty()) result = "nothing to save";
    return true;
}

}  // namespace Quillway::Platform
