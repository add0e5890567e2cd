#pragma once
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/editor/content_editor.h"
#include "platform/engine/engine.h"

namespace Quillway::Platform {

class Behaviour;

// The inspector's level editor: the editor's commands (ContentEditor) on the file of the scene
// being played. The inspector's selection is the command's selection; its field and transform
// edits go through the set-field command, so they are saved with the file and undone like any
// other; buttons duplicate, delete, add from the templates, undo, redo and save; with "drag on
// ground" on, the selected object follows the pointer over the ground (snapped to a grid when a
// step is given) and is turned by degrees. Edits that change which objects exist, and undo and
// redo, restart the scene from the edited text, not yet saved. Drawn inside the inspector's
// interface frame; main thread only.
class EditorPanel {
public:
    explicit EditorPanel(Engine& engine) : engine_(engine) {}

    // Its own window of the inspector's interface frame, first placed under the inspector (which
    // is `width` wide and takes `top` of the screen's height).
    void Draw(SceneObject* selected, float width, float top);
    // A component's field edited in the inspector: kept in the file, then applied to the running
    // component. The refusal (the file's or the field's), empty when applied.
    std::string SetField(Behaviour& component, const std::string& type, const std::string& field,
                         const nlohmann::json& value);
    // A reference chosen from the inspector's list: set in the file in the file's own form
    // ({"ref": id}, {"asset": path}, {"template": path}, null for none), then on the running
    // component, as one command. The refusal, empty when applied; refused, both stay as they were.
    std::string SetReference(Behaviour& component, const std::string& type, const std::string& field,
                             const FieldTarget& to);
    // The inspector let go of the object's "active" box or a drag of its "position", "rotation"
    // or "scale": the value it has now is set in the file.
    void TransformEdited(SceneObject& object, const std::string& key);
    // The Save button: writes the edited files; false with the reason in Status() when it cannot.
    bool Save();
    // The Undo and Redo buttons: the scene restarts from the file's text as it then stands.
    bool Undo();
    bool Redo();
    // The "drag on ground" box and its snap (0: none).
    void SetDragOnGround(bool on, float snap) {
        dragOnGround_ = on;
        snap_ = std::max(snap, 0.0f);
    }
    // The editor's selection as the panel shows it ("205", "3/PanelMenu"); empty for none in the file.
    std::string SelectedInFile() const { return editor_ && inFile_ ? editor_->SelectedPath() : ""; }
    const std::string& Status() const { return status_; }
    // Whether pointer presses over the picture are the panel's (dragging the selection).
    bool WantsPictureMouse() const { return dragOnGround_ && selected_.Get(); }

private:
    void DrawContents(SceneObject* selected);
    bool Sync(SceneObject* selected);
    void Structural(bool ok, const std::string& result);
    void DragOnGround(SceneObject& object);
    void Commit();

    // A field edit applied to the running component and kept in the file once its widget is let
    // go (a drag changes the value every frame: one command, one check by loading, per drag).
    struct Pending {
        Ref<Behaviour> component;
        std::string type, field;
        nlohmann::json before, value;
    };
    std::optional<Pending> pending_;

    Engine& engine_;
    std::unique_ptr<ContentEditor> editor_;
    std::string scene_;          // the scene whose file is open
    Ref<SceneObject> selected_;  // the running object the editor's selection stands for
    bool inFile_ = false;        // whether it is one (not made at run time)
    std::string status_;
    std::vector<std::string> templates_;
    int templateIndex_ = 0;
    bool dragOnGround_ = false;
    bool dragging_ = false;
    float snap_ = 0;
    char command_[512] = {};
};

}  // namespace Quillway::Platform
