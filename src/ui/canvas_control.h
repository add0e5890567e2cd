#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace Quillway::Platform {
class Text;
}

// Shows exactly one of the level's four panels, following the level manager's events, and
// offers the start and next-level operations to the panels' buttons. The menu's PLAY label names
// the level it starts.
class CanvasControl : public Quillway::Platform::Behaviour {
public:
    static CanvasControl* Instance() { return _instance.Get(); }

    void Awake() override;
    void Start() override;
    void LevelStart();
    void LoadNextLevel();
    // The name of the panel shown now ("menu", "in-game", "win", "lost"), or "" when none is.
    const char* ShownPanel() const;

    static void Describe(Quillway::Platform::TypeBuilder<CanvasControl>& t);

private:
    void OnLevelStart();
    void OnLevelWin();
    void OnLevelLost();
    void FalsePanels();

    Quillway::Platform::Ref<Quillway::Platform::SceneObject> _panelMenu, _panelInGame, _panelWin, _panelLost;
    Quillway::Platform::Ref<Quillway::Platform::Text> _playLabel;
    static inline Quillway::Platform::Ref<CanvasControl> _instance;
};
