/*
 * Cycles mute, effects volume and music volume from the menu's buttons. Each press reads the
 * stored value, works out the next one and hands it to the audio service, or writes the store
 * itself when no service is found. The labels are then rebuilt from the store, which is the one
 * place the settings are read from, so a change has to reach it before ShowLabels runs.
 */
#include "ui/sound_settings.h"

#include <string>

#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"

using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(SoundSettings, "SoundSettings");

void SoundSettings::Describe(TypeBuilder<SoundSettings>& t) {
    t.Field("_muteLabel", &SoundSettings::_muteLabel).Field("_effectsLabel", &SoundSettings::_effectsLabel);
    t.Field("_musicLabel", &SoundSettings::_musicLabel);
    t.Method("ToggleMute", &SoundSettings::ToggleMute).Method("StepEffectsVolume", &SoundSettings::StepEffectsVolume);
    t.Method("StepMusicVolume", &SoundSettings::StepMusicVolume);
}

namespace {
// The stored value; without the audio service (a silent run) the store is changed directly.
int Read(const char* key, int fallback) {
    // A key that was never written gives the caller's fallback: not muted, and 100 % for both
    // volumes.
    auto& store = Engine::Current().Service<SettingsStore>();
    return store.HasKey(key) ? store.GetInt(key) : fallback;
}
}  // namespace

// Integer division steps down to the next lower multiple of 25: 100 gives 99 / 25 = 3, so 75, and
// 25 gives 24 / 25 = 0, so 0. Subtracting 1 first keeps an exact multiple from returning itself. A
// value between steps snaps down, 60 to 50, and zero or less wraps to 100.
int SoundSettings::NextVolume(int percent) { return percent <= 0 ? 100 : ((percent - 1) / 25) * 25; }

void SoundSettings::Start() { ShowLabels(); }

void SoundSettings::ToggleMute() {
    // This is the new state, not the current one: a stored 0 means sound is on, so the press
    // mutes.
    const bool muted = Read(Audio::kMutedKey, 0) == 0;
    if (Audio* audio = Audio::Find())
        audio->SetMuted(muted);
    else
        Engine::Current().Service<SettingsStore>().SetInt(Audio::kMutedKey, muted ? 1 : 0);
    ShowLabels();
}

void SoundSettings::StepEffectsVolume() {
    const int next = NextVolume(Read(Audio::kEffectsVolumeKey, 100));
    if (Audio* audio = Audio::Find())
        audio->SetEffectsVolume(next);
    else
        Engine::Current().Service<SettingsStore>().SetInt(Audio::kEffectsVolumeKey, next);
    ShowLabels();
}

void SoundSettings::StepMusicVolume() {
    const int next = NextVolume(Read(Audio::kMusicVolumeKey, 100));
    if (Audio* audio = Audio::Find())
        audio->SetMusicVolume(next);
    else
        Engine::Current().Service<SettingsStore>().SetInt(Audio::kMusicVolumeKey, next);
    ShowLabels();
}

void SoundSettings::ShowLabels() {
    if (Text* t = _muteLabel.Get()) t->SetText(Read(Audio::kMutedKey, 0) ? "SOUND OFF" : "SOUND ON");
    if (Text* t = _effectsLabel.Get())
        t->SetText("EFFECTS " + std::to_string(Read(Audio::kEffectsVolumeKey, 100)) + "%");
    if (Text* t = _musicLabel.Get()) t->SetText("MUSIC " + std::to_string(Read(Audio::kMusicVolumeKey, 100)) + "%");
}
