#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/engine/engine.h"

union SDL_Event;
struct ImGuiContext;

namespace Quillway::Platform {

class Behaviour;
class EditorPanel;

// The designer's inspector in the desktop window (Dear ImGui), opened and closed with F1: the
// scene tree, the selected object's transform and components with their authored fields
// (edited values are applied at once), each character's AI state and last transition (what
// IHashedState::StateSummary says), the frame profile's phases as a small graph, and buttons for
// pause, step one frame and restart level.
//
// Drawn over the game's picture at the end of the renderer's phase, so screenshots show it too.
// Closed, it only looks at the window's key events for F1: nothing is subscribed to the frame,
// nothing is drawn and no ImGui context exists before the first opening. Open, it takes the
// mouse and keys that its panel wants from the game. Pause is the game's own pause (the time's
// pause factor at 0, which the pause panel sets; the level flow's time scale is left alone);
// edits go through the level editor's commands (EditorPanel) and are saved with its Save;
// resuming restores the factor it had; a step runs one frame unpaused. Window builds only (QW_INSPECTOR); main thread
// only.
class Inspector : public EngineService {
public:
    explicit Inspector(Engine& engine);
    ~Inspector() override;

    bool IsOpen() const { return open_; }
    void SetOpen(bool open);

    // Writes one authored field of a component, as content would (JSON), and returns the problem
    // when the value is refused (empty when applied).
    static std::string SetField(Behaviour& component, const std::string& field, const nlohmann::json& value);

    void Select(SceneObject* object);
    EditorPanel& Editor() { return *editor_; }

    bool Paused() const { return paused_; }
    void SetPaused(bool paused);
    void StepOneFrame();
    void RestartLevel();

private:
    void OnSdlEvent(const SDL_Event& e);
    bool Captures(const SDL_Event& e) const;
    void Draw();
    void DrawTree(SceneObject& object);
    void DrawSelected(SceneObject& object);
    void DrawCharacters(Scene& scene);
    void DrawProfile();
    bool EnsureContext();
    void FeedInput();

    Engine& engine_;
    bool open_ = false;
    ImGuiContext* context_ = nullptr;
    bool backendReady_ = false;
    Ref<SceneObject> selected_;
    bool paused_ = false;
    float factorBeforePause_ = 1;
    long long stepFrame_ = -1;  // the frame a step was asked in; the next one runs, then freezes
    bool profileWasOn_ = false;
    double lastDraw_ = -1;                 // seconds on the steady clock
    std::unique_ptr<EditorPanel> editor_;  // the level editor's commands on the scene's file
};

}  // namespace Quillway::Platform
