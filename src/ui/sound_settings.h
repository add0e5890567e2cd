#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

// The menu's sound buttons: mute, and the effects and music volumes in steps of 25 %, kept in
// the settings store (through the audio service when it runs, so the change is heard at once).
// Each button's label says the current setting.
class SoundSettings : public Quillway::Platform::Behaviour {
public:
    void Start() override;
    void ToggleMute();
    void StepEffectsVolume();
    void StepMusicVolume();

    // The next volume of the cycle 100, 75, 50, 25, 0, 100.
    static int NextVolume(int percent);

    static void Describe(Quillway::Platform::TypeBuilder<SoundSettings>& t);

private:
    void ShowLabels();

    Quillway::Platform::Ref<Quillway::Platform::Text> _muteLabel;
    Quillway::Platform::Ref<Quillway::Platform::Text> _effectsLabel;
    Quillway::Platform::Ref<Quillway::Platform::Text> _musicLabel;
};
