#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/editor/json_text.h"

namespace Quillway::Platform {

// The level editor's commands, one implementation for the inspector's panel and for edit scripts:
// open a file, select, move, turn, set a field, add from a template, duplicate, delete, undo,
// redo and save. Each command edits the file's own text (JsonText), so a save changes exactly the
// edited values; an edit that the loader would refuse is refused before it is kept, with the
// loader's message (the line --validate prints), and nothing is written but by save, atomically.
//
// The files are scenes, templates and assets (configuration records, sound recipes). Objects of a
// scene or template are named by their id in the file ("205", "3/PanelMenu") or by a unique path
// of names ("Canvas/PanelMenu"); a part of a template copy is edited as an override in the file
// of the copy, the template's own file only when it is the one open. Main thread only.
class ContentEditor {
public:
    explicit ContentEditor(std::filesystem::path contentRoot);

    // Runs one command line (see docs/designers/editor.md). True with what it did in `result`;
    // false with the reason, and nothing changed, when refused.
    bool Run(std::string_view line, std::string& result);

    bool Open(std::string_view what, std::string& result);  // "Level1", "templates/car", "sounds/HitCar"
    bool Select(std::string_view object, std::string& result);
    // Selects an object of the running scene by the names from its root down and, for each, how
    // many siblings of that name come before it (the file's order is the scene's).
    bool SelectRunning(const std::vector<std::string>& names, const std::vector<int>& nth, std::string& result);
    // The current file's form of a reference to an object named as SelectRunning names it:
    // {"ref": id}, or {"ref": "id/child"} for a part of a template copy. False with the reason
    // when the object is not in the file or has no id there; the selection is left alone.
    bool ReferenceTo(const std::vector<std::string>& names, const std::vector<int>& nth, nlohmann::json& ref,
                     std::string& error) const;
    void Deselect();
    bool Move(double x, double y, double z, std::string& result);
    bool Turn(double degrees, std::string& result);
    // `field` is an object key (name, layer, active, position, rotation, scale), or a component
    // field with its type ("Platform.Light", "intensity"), or for an asset a field path ("layers/0/gain").
    bool SetField(std::string_view type, std::string_view field, const nlohmann::json& value, std::string& result);
    bool Add(std::string_view templatePath, std::string_view name, std::string& result);
    bool Duplicate(std::string& result);
    bool Delete(std::string& result);
    bool Undo(std::string& result);
    bool Redo(std::string& result);
    // Writes every open file that changed since it was read or saved (the current one too when
    // `current` even if unchanged); one line each in `result`.
    bool Save(bool current, std::string& result);

    // The current file (relative, with ".json"), empty before the first Open.
    std::string CurrentFile() const;
    // The selected object as a path from its entry's id ("205", "3/PanelMenu"); empty for none.
    std::string SelectedPath() const;
    bool CanUndo() const;
    bool CanRedo() const;
    bool HasUnsavedEdits() const;
    // The file's edited text, for the window to load the scene as it stands.
    std::string CurrentText() const;

private:
    enum class Kind { Scene, Template, Asset };
    struct Step {
        std::string text;  // the whole file before (undo) or after (redo) the step
        std::string what;
    };
    struct File {
        std::string path;  // relative, with ".json"
        std::string sceneName;
        Kind kind = Kind::Asset;
        std::string saved;
        JsonText text;
        std::vector<Step> undo, redo;
    };
    // The selected entry of the current file: by its id when it has one, else by its index.
    struct Selection {
        std::optional<long long> id;
        size_t index = 0;
        std::string below;  // a child path inside a template copy
    };
    struct Target {
        size_t entry = 0;
        std::string below;
        std::string label;
    };

    File* Current();
    const File* Current() const;
    bool Travel(bool back, std::string& result);  // undo (back) or redo
    bool Edit(File& f, const std::string& candidate, const std::string& what, std::string& result);
    std::string Check(const File& f, const std::string& candidate) const;
    bool Selected(Target& t, std::string& error) const;
    bool Resolve(const File& f, const std::vector<std::string>& parts, const std::vector<int>* nth, Target& t,
                 std::string& error) const;
    bool TemplateHas(const nlohmann::json& entry, const std::vector<std::string>& parts, int depth) const;
    JsonText::Path KeyPath(const Target& t, const std::string& key) const;
    std::optional<JsonText::Path> FieldPath(const File& f, const Target& t, std::string_view type,
                                            std::string_view field, std::string& error) const;

    std::filesystem::path root_;
    std::vector<File> files_;
    size_t current_ = 0;
    std::optional<Selection> selection_;
};

}  // namespace Quillway::Platform
