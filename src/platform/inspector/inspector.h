#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/asset.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/engine/engine.h"
#include "platform/math/vec2.h"

union SDL_Event;
struct ImGuiContext;

namespace Quillway::Platform {

class Behaviour;
class DebugLines;
class Template;
class EditorPanel;

// The designer's inspector in the desktop window (Dear ImGui), opened and closed with F1: the
// scene tree with a search (objects made at run time shown on request; a click on the picture
// selects too), the selected object's transform and components with their authored fields
// (edited values are applied at once; references by name, chosen from a list), each
// character's AI state and last transition (what IHashedState::StateSummary says), the gizmos
// the game registered (Gizmos), the frame profile's phases as a small graph, and buttons for
// pause, step one frame and restart level.
//
// Drawn over the game's picture at the end of the renderer's phase, so screenshots show it too.
// Closed, it only looks at the window's key events for F1: nothing is subscribed to the frame,
// nothing is drawn and no ImGui context exists before the first opening. Open, it takes the
// mouse and keys that its panel wants from the game. Pause is the game's own pause (the time's
// pause factor at 0, which the pause panel sets; the level flow's time scale is left alone);
// resuming restores the factor it had; a step runs one 1/60 s frame unpaused, however long the
// window's frame took. The restart (and a content reload) goes straight into play, unpaused.
// Edits go through the level editor's commands (EditorPanel) and are saved with its Save.
// Mouse buttons come from the window's events as they arrive, so a press and release within one
// frame still click. Window builds only (QW_INSPECTOR); main thread only.
class Inspector : public EngineService {
public:
    explicit Inspector(Engine& engine);
    ~Inspector() override;

    bool IsOpen() const { return open_; }
    void SetOpen(bool open);

    // Writes one authored field of a component, as content would (JSON), and returns the problem
    // when the value is refused (empty when applied; a refused one leaves the field as it was).
    // A {"ref": id} value finds its object in `ids`, the scene file's ids of the running objects.
    static std::string SetField(Behaviour& component, const std::string& field, const nlohmann::json& value,
                                const std::unordered_map<long long, SceneObject*>* ids = nullptr);

    void Select(SceneObject* object);
    // Selects what the picture shows at a screen point (pixels, origin at the bottom left) through
    // the main camera, as Physics::Pick finds it; a click on the picture outside the panel does
    // this. Returns the selection (nullptr: nothing there, and nothing is selected).
    SceneObject* PickAt(Vec2 screenPixels);
    SceneObject* Selected() const { return selected_.Get(); }

    // The gizmos (Gizmos::All, by name) drawn over the picture while the panel is open.
    void SetGizmo(const std::string& name, bool on);
    bool GizmoOn(const std::string& name) const;

    // Whether an object was made while the scene ran (bullets, decals, pooled copies) rather than
    // built from the scene's file; the tree leaves those out unless asked.
    bool MadeAtRunTime(const SceneObject& object) const;
    // The tree's search: objects whose name holds `text` (any case), in the scene's order; those
    // made at run time only when asked.
    std::vector<SceneObject*> Search(std::string_view text, bool withRunTime) const;
    EditorPanel& Editor() { return *editor_; }

    bool Paused() const { return paused_; }
    void SetPaused(bool paused);
    void StepOneFrame();
    void RestartLevel();

    void EndFrame(Engine& engine) override;
    void OnSceneLoaded(Engine& engine, Scene& scene) override;

private:
    void OnSdlEvent(const SDL_Event& e);
    bool Captures(const SDL_Event& e) const;
    void Draw();
    void RememberAuthored(Scene& scene);
    void DrawScenePanel(Scene& scene);
    void DrawTree(SceneObject& object);
    void DrawSelected(SceneObject& object);
    void DrawCharacters(Scene& scene);
    void DrawGizmoPanel();
    void DrawGizmos(DebugLines& lines);
    void DrawProfile();
    bool EnsureContext();
    void FeedInput();
    // A field that refers to an object, asset or template: shown by name, chosen from a list.
    void DrawReference(Behaviour& component, const FieldInfo& field, const std::string& title);

    Engine& engine_;
    bool open_ = false;
    ImGuiContext* context_ = nullptr;
    bool backendReady_ = false;
    Ref<SceneObject> selected_;
    bool paused_ = false;
    float factorBeforePause_ = 1;
    long long stepFrame_ = -1;  // the frame a step was asked in; the next one runs, then freezes
    // The mouse as the window's events left it; a press stays down for one drawn frame even when
    // its release came in the same frame.
    float mouseX_ = -1, mouseY_ = -1;
    bool mouseIn_ = false;
    bool mouseHeld_[3] = {};
    bool mousePressed_[3] = {};
    Vec2 leftPressAt_;  // screen pixels of the left button's press, to tell a click from a drag
    bool leftPressOnPicture_ = false;
    // The objects the scene's file built, taken when it loaded (a Ref each: a later object at the
    // same address is not one of them).
    std::unordered_map<const SceneObject*, Ref<SceneObject>> authored_;
    bool authoredKnown_ = false;
    std::vector<std::string> gizmosOn_;
    char search_[64] = {};
    bool showRunTime_ = false;
    std::vector<const Asset*> assetChoices_;        // the assets and templates a reference list
    std::vector<const Template*> templateChoices_;  // offers, read once a scene
    bool assetChoicesRead_ = false;
    bool profileWasOn_ = false;
    double lastDraw_ = -1;                 // seconds on the steady clock
    std::unique_ptr<EditorPanel> editor_;  // the level editor's commands on the scene's file
};

}  // namespace Quillway::Platform
