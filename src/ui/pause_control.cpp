#include "ui/pause_control.h"

#include "flow/level_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/input/input_driver.h"
#include "platform/services/app_lifecycle.h"
#include "platform/services/haptics.h"
#include "platform/services/settings_store.h"
#include "platform/ui/text.h"

using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(PauseControl, "PauseControl");

void PauseControl::Describe(TypeBuilder<PauseControl>& t) {
    t.Field("_panelPause", &PauseControl::_panelPause).Field("_buttonPause", &PauseControl::_buttonPause);
    t.Field("_labelSound", &PauseControl::_labelSound).Field("_labelHaptics", &PauseControl::_labelHaptics);
    t.Method("Pause", &PauseControl::Pause).Method("Resume", &PauseControl::Resume);
    t.Method("TogglePause", &PauseControl::TogglePause).Method("RestartLevel", &PauseControl::RestartLevel);
    t.Method("BackToMenu", &PauseControl::BackToMenu).Method("ToggleSound", &PauseControl::ToggleSound);
    t.Method("ToggleHaptics", &PauseControl::ToggleHaptics);
}

void PauseControl::Awake() {
    Time::SetPauseFactor(1);
    Engine& e = Engine::Current();
    // A content reload (--watch) and the editor's restart go on playing too.
    _startPending = _startOnLoad || e.SceneStartsInPlay();
    _startOnLoad = false;
    e.Service<Haptics>().SetEnabled(e.Service<SettingsStore>().GetInt("HapticsOff") == 0);
    AppLifecycle& app = e.Service<AppLifecycle>();
    app.ShownChanged.Subscribe(this, &PauseControl::OnShown);
    app.FocusChanged.Subscribe(this, &PauseControl::OnFocus);
}

void PauseControl::Start() {
    if (LevelManager* m = LevelManager::Instance()) {
        m->OnLevelStart.Subscribe(this, &PauseControl::OnLevelStart);
        m->OnLateWin.Subscribe(this, &PauseControl::OnLevelEnded);
        m->OnLateLost.Subscribe(this, &PauseControl::OnLevelEnded);
        // Lets OnDestroy skip the level events when no manager was found here.
        _subscribed = true;
    }
    Refresh();
}

void PauseControl::OnDestroy() {
    // A control destroyed while paused must not leave time stopped.
    Time::SetPauseFactor(1);
    if (Engine::HasCurrent()) {
        AppLifecycle& app = Engine::Current().Service<AppLifecycle>();
        app.ShownChanged.Unsubscribe(this, &PauseControl::OnShown);
        app.FocusChanged.Unsubscribe(this, &PauseControl::OnFocus);
    }
    if (LevelManager* m = LevelManager::Instance(); m && _subscribed) {
        m->OnLevelStart.Unsubscribe(this, &PauseControl::OnLevelStart);
        m->OnLateWin.Unsubscribe(this, &PauseControl::OnLevelEnded);
        m->OnLateLost.Unsubscribe(this, &PauseControl::OnLevelEnded);
    }
}

void PauseControl::Update() {
    // Waiting until Update lets this control's Start subscribe to OnLevelStart before the level
    // begins; otherwise _running would stay false and Pause would have no effect.
    if (_startPending) {
        _startPending = false;
        if (LevelManager* m = LevelManager::Instance()) m->LevelStart();
    }
    InputDriver& input = Engine::Current().Service<InputDriver>();
    // One test covers both keys, so pressing them in the same frame toggles once.
    if (input.KeyPressedThisFrame(Key::Escape) || input.KeyPressedThisFrame(Key::P)) TogglePause();
}

void PauseControl::OnLevelStart() {
    _running = true;
    Refresh();
}

void PauseControl::OnLevelEnded() {
    // Cleared before Resume, whose Refresh then hides the pause button too.
    _running = false;
    Resume();
}

void PauseControl::OnShown(bool shown) {
    // Coming back does not resume the level; that takes a separate call.
    if (!shown) Pause();
}

void PauseControl::OnFocus(bool focused) {
    if (!focused) Pause();
}

void PauseControl::Pause() {
    // Progress is flushed whenever the player may be leaving, even when there is nothing to pause.
    Engine::Current().Service<SettingsStore>().Save();
    // Losing visibility and losing focus can both be reported for one departure; the second call
    // finds _paused set and ends here.
    if (!_running || _paused) return;
    _paused = true;
    Time::SetPauseFactor(0);
    Log::Info("Paused");
    Refresh();
}

void PauseControl::Resume() {
    if (!_paused) {
        // Needed even when nothing was paused, since OnLevelEnded relies on it to update the
        // button.
        Refresh();
        return;
    }
    _paused = false;
    Time::SetPauseFactor(1);
    Log::Info("Resumed");
    Refresh();
}

void PauseControl::TogglePause() {
    if (_paused)
        Resume();
    else
        Pause();
}

void PauseControl::RestartLevel() {
    Resume();
    _startOnLoad = true;
    if (LevelManager* m = LevelManager::Instance()) m->RestartScene();
}

void PauseControl::BackToMenu() {
    // Takes the same route as RestartLevel but leaves startOnLoad_ alone, so the level does not
    // start by itself.
    Resume();
    if (LevelManager* m = LevelManager::Instance()) m->RestartScene();
}

void PauseControl::ToggleSound() {
    SettingsStore& store = Engine::Current().Service<SettingsStore>();
    // Through the audio service when it runs, so the change is heard at once.
    if (Audio* audio = Audio::Find())
        audio->SetMuted(!audio->Muted());
    else
        store.SetInt(Audio::kMutedKey, store.GetInt(Audio::kMutedKey) ? 0 : 1);
    Refresh();
}

void PauseControl::ToggleHaptics() {
    SettingsStore& store = Engine::Current().Service<SettingsStore>();
    // This is the new state, not the present one: a stored 0 makes it true, which writes 1 and
    // disables haptics.
    const bool off = store.GetInt("HapticsOff") == 0;
    store.SetInt("HapticsOff", off ? 1 : 0);
    Engine::Current().Service<Haptics>().SetEnabled(!off);
    Refresh();
}

void PauseControl::Refresh() {
    if (_panelPause) _panelPause->SetActive(_paused);
    // Outside a running level the button stays hidden even though nothing is paused.
    if (_buttonPause) _buttonPause->SetActive(_running && !_paused);
    SettingsStore& store = Engine::Current().Service<SettingsStore>();
    if (_labelSound) _labelSound->SetText(store.GetInt("SoundOff") ? "SOUND: OFF" : "SOUND: ON");
    if (_labelHaptics) _labelHaptics->SetText(store.GetInt("HapticsOff") ? "HAPTICS: OFF" : "HAPTICS: ON");
}
