#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace Quillway::Platform {
class Text;
}

// Pauses the running level: the HUD's pause button, Escape or P, and the window being hidden or
// losing focus stop game time through the time's pause factor (never the level flow's own time
// scale) and flush the store; the pause panel resumes, restarts, goes back to the menu and turns
// sound and haptics on or off ("SoundOff", "HapticsOff" in the store, absent meaning on).
//
// Only a started level that has not reached its late win or loss pauses: before the start and
// after the late step the flow has already frozen the game. The pause factor is set back to 1
// when the behaviour goes away, so a paused scene never leaves the next one paused.
class PauseControl : public Quillway::Platform::Behaviour {
public:
    template <class T>
    using Ref = Quillway::Platform::Ref<T>;

    Ref<Quillway::Platform::SceneObject> _panelPause;
    Ref<Quillway::Platform::SceneObject> _buttonPause;  // hidden while paused and outside the level
    Ref<Quillway::Platform::Text> _labelSound, _labelHaptics;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Pause();
    void Resume();
    void TogglePause();
    void RestartLevel();
    void BackToMenu();
    void ToggleSound();
    void ToggleHaptics();

    bool IsPaused() const { return _paused; }

    static void Describe(Quillway::Platform::TypeBuilder<PauseControl>& t);

private:
    void OnLevelStart();
    void OnLevelEnded();
    void OnShown(bool shown);
    void OnFocus(bool focused);
    void Refresh();

    bool _paused = false;
    bool _running = false;
    bool _subscribed = false;
    bool _startPending = false;
    // A restart starts the reloaded level at once, without its menu.
    static inline bool _startOnLoad = false;
};
