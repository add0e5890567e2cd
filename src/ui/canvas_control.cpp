#include "ui/canvas_control.h"

#include <algorithm>
#include <string>
#include "flow/level_manager.h"

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"
#include "platform/ui/text.h"

using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(CanvasControl, "CanvasControl");

void CanvasControl::Describe(TypeBuilder<CanvasControl>& t) {
    t.Field("_panelMenu", &CanvasControl::_panelMenu).Field("_panelInGame", &CanvasControl::_panelInGame);
    t.Field("_panelWin", &CanvasControl::_panelWin).Field("_panelLost", &CanvasControl::_panelLost);
    t.Field("_playLabel", &CanvasControl::_playLabel);
    t.Method("LevelStart", &CanvasControl::LevelStart).Method("LoadNextLevel", &CanvasControl::LoadNextLevel);
}

void CanvasControl::Awake() {
    if (!_instance) _instance = this;
}

void CanvasControl::Start() {
    FalsePanels();
    if (_panelMenu) _panelMenu->SetActive(true);
    if (_playLabel) {
        const int level = std::max(1, Engine::Current().Service<SettingsStore>().GetInt("NumLevel"));
        _playLabel->SetText("PLAY\nLEVEL " + std::to_string(level));
    }
    if (LevelManager* m = LevelManager::Instance()) {
        m->OnLevelStart.Subscribe(this, &CanvasControl::OnLevelStart);
        m->OnLateWin.Subscribe(this, &CanvasControl::OnLevelWin);
        m->OnLateLost.Subscribe(this, &CanvasControl::OnLevelLost);
    }
}

void CanvasControl::LevelStart() {
    if (LevelManager* m = LevelManager::Instance()) m->LevelStart();
}

void CanvasControl::LoadNextLevel() {
    if (LevelManager* m = LevelManager::Instance()) m->LoadNextLevel();
}

void CanvasControl::FalsePanels() {
    for (auto* p : {&_panelMenu, &_panelInGame, &_panelWin, &_panelLost})
        if (*p) (*p)->SetActive(false);
}

void CanvasControl::OnLevelStart() {
    FalsePanels();
    if (_panelInGame) _panelInGame->SetActive(true);
}

void CanvasControl::OnLevelWin() {
    Log::Info("Level Win");
    FalsePanels();
    if (_panelWin) _panelWin->SetActive(true);
}

void CanvasControl::OnLevelLost() {
    Log::Info("Level Lost");
    FalsePanels();
    if (_panelLost) _panelLost->SetActive(true);
}

const char* CanvasControl::ShownPanel() const {
    // The order decides if two panels are active at once: the menu would be named before the
    // in-game panel.
    if (_panelMenu && _panelMenu->ActiveSelf()) return "menu";
    if (_panelInGame && _panelInGame->ActiveSelf()) return "in-game";
    if (_panelWin && _panelWin->ActiveSelf()) return "win";
    if (_panelLost && _panelLost->ActiveSelf()) return "lost";
    return "";
}
