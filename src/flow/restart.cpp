/*
 * Reloads the active scene by name, or does nothing when no scene is active.
 */
#include "flow/restart.h"

#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"

using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(Restart, "Restart");

void Restart::RestartScene() {
    Engine& e = Engine::Current();
    if (e.ActiveScene()) e.RequestSceneLoad(e.ActiveScene()->Name());
}

void Restart::ClearPrefs() {
    // Wiped before the reload is requested, so the reloaded scene starts from the emptied store.
    Engine::Current().Service<SettingsStore>().DeleteAll();
    RestartScene();
}
