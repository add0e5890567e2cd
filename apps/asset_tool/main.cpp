// asset_tool: the authoring catalogue for level designers.
//
//   asset_tool [--content-dir DIR] list                 the catalogue: every creation entry (menu entry,
//                                                       default name), then every template a scene can copy
//   asset_tool [--content-dir DIR] templates            the catalogue's templates only, one path a line
//   asset_tool [--content-dir DIR] new ENTRY [PATH]     a new asset with its class's defaults
//   asset_tool [--content-dir DIR] validate             load all content, print every problem
//   asset_tool [--content-dir DIR] render SOUND OUT.wav [SECONDS]   a sound recipe as a WAV
//
// The catalogue is whatever the game registered with TypeBuilder::Entry; nothing is listed here.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/sound_recipe.h"
#include "platform/audio/synth.h"
#include "platform/audio/wav_writer.h"
#include "platform/content/content_database.h"
#include "platform/content/field_codec.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "platform/engine/engine.h"

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;
using namespace Quillway::Platform;

namespace {

constexpr const char* kUsage =
    "usage: asset_tool [--content-dir DIR] list\n"
    "       asset_tool [--content-dir DIR] templates\n"
    "       asset_tool [--content-dir DIR] new ENTRY [PATH]\n"
    "       asset_tool [--content-dir DIR] validate\n"
    "       asset_tool [--content-dir DIR] render SOUND OUT.wav [SECONDS]\n"
    "\n"
    "  list      print the catalogue: every creation entry (menu entry, default name, asset class),\n"
    "            then under \"templates:\" every template a scene can copy (the level editor's add)\n"
    "  templates print only the templates, one path a line, as the level editor's add names them\n"
    "  new       write a new asset of the entry's class with its defaults; PATH (a .json file\n"
    "            inside the content folder) defaults to <content>/<entry's folder>/<default name>.json;\n"
    "            an existing file is never overwritten\n"
    "  validate  load every scene, template and asset under the content folder and print every\n"
    "            problem; exit code 1 if there is any\n"
    "  render    render the recipe content/sounds/SOUND.json to a 16-bit mono WAV at its volume, to\n"
    "            listen to; a loop repeats for SECONDS (default 4)\n";

// Sorts a local vector by menu entry; the caller owns the result. Entries with the same menu text
// come out in no guaranteed order, because std::sort is not stable.
std::vector<CreationEntry> SortedEntries() {
    std::vector<CreationEntry> entries = TypeRegistry::Get().Entries();
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.menu < b.menu; });
    return entries;
}

// The declared domains of a type's numeric fields, nested records included ("_data/health: at
// least 1"), one indented line each.
void PrintDomains(const TypeInfo& info, const std::string& prefix, int depth = 0) {
    // Bounds the descent, since a record type that leads back to itself would otherwise recurse
    // without end. Depths 0 to 8 are printed, so nine levels at most.
    if (depth > 8) return;
    for (auto& f : info.fields) {
        if (f.domain->Declared())
            std::printf("    %s%s: %s\n", prefix.c_str(), f.name.c_str(), f.domain->Text().c_str());
        // A value type that is not registered, or is registered as something other than a record,
        // ends the descent here; its own domain line has been printed by then.
        const TypeInfo* nested = TypeRegistry::Get().Find(f.valueType);
        if (nested && nested->kind == TypeKind::Record) PrintDomains(*nested, prefix + f.name + "/", depth + 1);
    }
}

int List(const ContentDatabase& db) {
    auto entries = SortedEntries();
    size_t menuWidth = 0, nameWidth = 0;
    for (auto& e : entries) {
        menuWidth = std::max(menuWidth, e.menu.size());
        nameWidth = std::max(nameWidth, e.defaultName.size());
    }
    for (auto& e : entries) {
        std::printf("%-*s  %-*s  %s\n", static_cast<int>(menuWidth), e.menu.c_str(), static_cast<int>(nameWidth),
                    e.defaultName.c_str(), e.typeName.c_str());
        if (const TypeInfo* info = TypeRegistry::Get().Find(e.typeName)) PrintDomains(*info, "");
    }
    // Indented like the domains, so that a reader of the entries' lines passes over them.
    std::printf("templates:\n");
    for (const std::string& t : db.TemplatePaths()) std::printf("    %s\n", t.c_str());
    return 0;
}

// Written values keep the order in which their class declares its fields (a designer reads a
// note next to the value it describes). Nested records are recognised by their field names.
ordered_json InFieldOrder(const json& value, const TypeInfo* info) {
    // Elements are passed without a type, so records inside an array are recognised by their field
    // names as well.
    if (value.is_array()) {
        ordered_json a = ordered_json::array();
        for (auto& e : value) a.push_back(InFieldOrder(e, nullptr));
        return a;
    }
    // The two JSON types differ in how they store keys, so a plain value crosses over as text. A
    // NaN or infinity would come out as null, since JSON has no form for them.
    if (!value.is_object()) return ordered_json::parse(value.dump());
    // Only the outermost call brings a type; nested objects arrive with null and are matched here.
    if (!info) {
        for (const TypeInfo* candidate : TypeRegistry::Get().All()) {
            // Equal counts plus every name present means the same set of names. If two record
            // types share that set, the first in the registry wins, which affects only the order
            // of the keys and not the values.
            if (candidate->kind != TypeKind::Record || candidate->fields.size() != value.size()) continue;
            bool all = std::all_of(candidate->fields.begin(), candidate->fields.end(),
                                   [&](const FieldInfo& f) { return value.contains(f.name); });
            if (all) {
                info = candidate;
                break;
            }
        }
    }
    ordered_json o = ordered_json::object();
    if (info)
        for (auto& f : info->fields)
            if (value.contains(f.name)) o[f.name] = InFieldOrder(value[f.name], nullptr);
    // Whatever the type did not name is appended, so no value is lost. With no matching type all
    // keys come through here, in the alphabetical order json keeps them in.
    for (auto& [k, v] : value.items())
        if (!o.contains(k)) o[k] = InFieldOrder(v, nullptr);
    return o;
}

// Indented JSON with arrays of plain values on one line ("damageLayers": [13, 11]).
void Print(const ordered_json& v, std::string& out, int indent) {
    auto scalarArray = [](const ordered_json& a) {
        return std::none_of(a.begin(), a.end(), [](auto& e) { return e.is_structured(); });
    };
    // Members sit two columns deeper than the bracket that closes them. At indent 0, keys start at
    // column 2 and the closing brace at 0; a nested value gets indent 2, so its keys start at 4.
    // The opening bracket follows whatever the caller has already written on the line.
    std::string pad(indent + 2, ' ');
    if (v.is_object() && !v.empty()) {
        out += "{\n";
        size_t i = 0;
        for (auto& [k, e] : v.items()) {
            // Dumping the key as a JSON string adds the quotes and escapes any special characters
            // in it.
            out += pad + ordered_json(k).dump() + ": ";
            Print(e, out, indent + 2);
            // JSON allows no trailing comma. With two members, the first gives 1 < 2 and a comma,
            // the second 2 < 2 and only the newline.
            out += ++i < v.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "}";
    } else if (v.is_array() && !v.empty() && !scalarArray(v)) {
        out += "[\n";
        for (size_t i = 0; i < v.size(); ++i) {
            out += pad;
            Print(v[i], out, indent + 2);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "]";
    } else if (v.is_array()) {
        // Empty arrays end up here too and print as []; an empty object goes to the last branch
        // and prints as {}.
        out += "[";
        for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + v[i].dump();
        out += "]";
    } else {
        out += v.dump();
    }
}

// The file for `new`: inside the content folder, ending in .json. Empty (with the reason) if not.
std::optional<fs::path> TargetFile(const fs::path& root, const CreationEntry& entry, const char* pathArg,
                                   std::string& why) {
    fs::path target;
    if (pathArg) {
        // A relative PATH counts from the working directory, not from the content folder; the
        // check below still demands that it ends up inside.
        target = pathArg;
        if (target.extension().empty()) target += ".json";
        // A bare ".json" has no extension by the filesystem rules, so it has just become
        // ".json.json"; its stem ".json" starts with a dot and is refused. The empty test must
        // precede front(), which needs at least one character.
        if (target.extension() != ".json" || target.stem().empty() || target.stem().string().front() == '.') {
            why = "an asset file is named <name>.json: " + target.string();
            return std::nullopt;
        }
    } else {
        // Everything before the last slash is the folder: "Config/Car" gives "Config". A menu
        // entry without a slash gives an empty folder, which puts the file directly in the root.
        std::string folder =
            entry.menu.substr(0, entry.menu.rfind('/') == std::string::npos ? 0 : entry.menu.rfind('/'));
        target = root / folder / (entry.defaultName + ".json");
    }
    std::error_code ec;
    // Both paths are resolved the same way, or a root reached through a symbolic link would not
    // match its own files. The weak form is needed because the target usually does not exist yet.
    fs::path canonicalRoot = fs::weakly_canonical(root, ec);
    fs::path canonicalTarget = fs::weakly_canonical(fs::absolute(target, ec), ec);
    fs::path rel = canonicalTarget.lexically_relative(canonicalRoot);
    if (ec || rel.empty() || *rel.begin() == ".." || !ContentDatabase::IsSafeRelativePath(rel.generic_string())) {
        why = "refused: " + target.string() + " is outside the content folder " + canonicalRoot.string();
        return std::nullopt;
    }
    return canonicalTarget;
}

// Returns 2 when the request is refused, before anything is written, and 1 when the writing itself
// fails.
int New(Engine& engine, const std::string& menu, const char* pathArg) {
    const fs::path& root = engine.Content().Root();
    // The iterator found next points into this vector, so it has to live as long as the entry is
    // used.
    auto entries = SortedEntries();
    auto it = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.menu == menu; });
    if (it == entries.end()) {
        std::fprintf(stderr, "asset_tool: no creation entry '%s'; 'asset_tool list' shows them\n", menu.c_str());
        return 2;
    }
    const TypeInfo* info = TypeRegistry::Get().Find(it->typeName);
    if (!info || info->kind != TypeKind::Asset || !info->createAsset) {
        std::fprintf(stderr, "asset_tool: entry '%s' names '%s', which is not a concrete asset class\n", menu.c_str(),
                     it->typeName.c_str());
        return 2;
    }
    std::string why;
    auto file = TargetFile(root, *it, pathArg, why);
    if (!file) {
        std::fprintf(stderr, "asset_tool: %s\n", why.c_str());
        return 2;
    }
    std::error_code ec;
    // Opening the stream below empties an existing file, so this test must come before it.
    if (fs::exists(*file, ec)) {
        std::fprintf(stderr, "asset_tool: %s already exists; not overwritten (give another PATH)\n", file->c_str());
        return 2;
    }
    // The class's constructor defaults, written through the registry like any authored value.
    std::unique_ptr<Asset> asset = info->createAsset();
    ordered_json doc = ordered_json::object();
    doc["class"] = info->name;
    doc["fields"] = InFieldOrder(WriteRecord(*info, info->fromBase(asset.get())), info);
    // The error code is not examined: if the folder could not be made, the stream fails to open
    // and the check after close reports it.
    fs::create_directories(file->parent_path(), ec);
    std::ofstream out(*file, std::ios::binary);
    std::string text;
    Print(doc, text, 0);
    out << text << "\n";
    // Closing flushes the buffer, so the test after it covers a failed open, a failed write and a
    // failed flush alike.
    out.close();
    if (!out) {
        std::fprintf(stderr, "asset_tool: could not write %s\n", file->c_str());
        return 1;
    }
    std::printf("wrote %s (%s)\n", file->c_str(), info->name.c_str());
    PrintDomains(*info, "");
    return 0;
}

// A configuration asset is looked up by class in Config and must be there exactly once.
void CheckSingleConfigAssets(ContentDatabase& db, std::vector<std::string>& problems) {
    std::vector<LoadError> ignored;  // already reported by the full scan
    std::vector<Asset*> config = db.LoadFolder("Config", ignored);
    for (auto& e : SortedEntries()) {
        // The menu prefix alone decides which classes are required; entries elsewhere may have any
        // number of assets.
        if (!e.menu.starts_with("Config/")) continue;
        std::vector<std::string> files;
        for (Asset* a : config)
            if (a->ClassName() == e.typeName) files.push_back(a->AssetPath() + ".json");
        if (files.empty()) {
            problems.push_back("Config: no asset of class " + e.typeName + " (create one with 'asset_tool new " +
                               e.menu + "'); a level cannot start without it");
        } else if (files.size() > 1) {
            std::string list;
            for (auto& f : files) list += (list.empty() ? "" : ", ") + f;
            problems.push_back("Config: " + std::to_string(files.size()) + " assets of class " + e.typeName + " (" +
                               list + "); only the first, " + files.front() + ", is used: keep one");
        }
    }
}

int Validate(Engine& engine) {
    ContentDatabase& db = engine.Content();
    std::vector<LoadError> errors;
    int files = 0;
    std::vector<fs::path> paths;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(db.Root(), ec))
        if (e.is_regular_file() && e.path().extension() == ".json") paths.push_back(e.path());
    // Directory iteration has no defined order; sorting makes the report come out the same from
    // run to run.
    std::sort(paths.begin(), paths.end());
    for (auto& p : paths) {
        std::string rel = fs::relative(p, db.Root()).generic_string();
        ++files;
        // 7 is the length of "scenes/", so the search looks for a further folder. "scenes/a.json"
        // is loaded as a scene, by its stem; "scenes/old/a.json" is handed to LoadAsset.
        if (rel.starts_with("scenes/") && rel.find('/', 7) == std::string::npos) {
            auto scene = db.LoadScene(p.stem().string(), errors);
        } else if (rel.starts_with("templates/")) {
            db.LoadTemplate(rel, errors);
        } else {
            db.LoadAsset(rel, errors);
        }
    }
    std::vector<std::string> problems;
    std::set<std::string> seen;  // one problem reached through several references is printed once
    for (auto& e : errors)
        if (seen.insert(e.ToString()).second) problems.push_back(e.ToString());
    // Runs after the duplicates are removed and appends straight to the list, so its findings
    // count towards the exit code too.
    CheckSingleConfigAssets(db, problems);
    for (auto& p : problems) std::printf("%s\n", p.c_str());
    std::printf("validated %d content files: %zu problem(s)\n", files, problems.size());
    return problems.empty() ? 0 : 1;
}

int Render(Engine& engine, const std::string& sound, const fs::path& out, const std::string& seconds) {
    std::vector<LoadError> errors;
    auto* asset = dynamic_cast<SoundAsset*>(engine.Content().LoadAsset("sounds/" + sound, errors));
    for (auto& e : errors) std::printf("%s\n", e.ToString().c_str());
    if (!asset || !asset->Clip()) {
        std::fprintf(stderr, "asset_tool: no sound recipe at sounds/%s.json\n", sound.c_str());
        return 1;
    }
    const SoundClip& clip = *asset->Clip();
    double length = clip.samples.size() / static_cast<double>(Synth::kSampleRate);
    if (clip.loop) length = seconds.empty() ? 4.0 : std::max(0.0, std::strtod(seconds.c_str(), nullptr));
    std::vector<float> samples(static_cast<size_t>(length * Synth::kSampleRate));
    float peak = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = clip.samples[i % clip.samples.size()] * clip.volume;
        peak = std::max(peak, std::abs(samples[i]));
    }
    WavWriter wav;
    std::string why;
    if (!wav.Open(out, Synth::kSampleRate, 1, why)) {
        std::fprintf(stderr, "asset_tool: %s\n", why.c_str());
        return 1;
    }
    wav.Write(samples.data(), samples.size());
    if (!wav.Close()) {
        std::fprintf(stderr, "asset_tool: writing %s failed\n", out.c_str());
        return 1;
    }
    std::printf("%s: %.2f s, peak %.2f%s\n", out.c_str(), length, peak, peak > 1 ? " (clips: lower the volume)" : "");
    if (std::string seam = asset->LoopSeam(); !seam.empty())
        std::printf("warning: sounds/%s.json: /fields/loop: %s\n", sound.c_str(), seam.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path contentDir;
    if (args.size() >= 2 && args[0] == "--content-dir") {
        contentDir = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    EngineConfig config;
    config.contentRoot = contentDir.empty() ? FindContentRoot(argv[0]) : contentDir;
    config.dataDir = fs::temp_directory_path() / "quillway-asset-tool";
    config.headless = true;
    std::error_code ec;
    if (!fs::is_directory(config.contentRoot, ec)) {
        std::fprintf(stderr, "asset_tool: no content folder at %s (use --content-dir)\n", config.contentRoot.c_str());
        return 2;
    }
    Engine engine(config);
    const std::string& command = args[0];
    if (command == "list" && args.size() == 1) return List(engine.Content());
    if (command == "templates" && args.size() == 1) {
        for (const std::string& t : engine.Content().TemplatePaths()) std::printf("%s\n", t.c_str());
        return 0;
    }
    if (command == "new" && (args.size() == 2 || args.size() == 3))
        return New(engine, args[1], args.size() == 3 ? args[2].c_str() : nullptr);
    if (command == "validate" && args.size() == 1) return Validate(engine);
    if (command == "render" && (args.size() == 3 || args.size() == 4))
        return Render(engine, args[1], args[2], args.size() == 4 ? args[3] : "");
    std::fputs(kUsage, stderr);
    return 2;
}
