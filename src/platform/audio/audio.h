#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/wav_writer.h"
#include "platform/engine/engine.h"

namespace Quillway::Platform {

// The game's sound. Owns the mixer and the rendered sounds of content/sounds (every recipe is
// rendered when the service starts), and at the end of every frame mixes exactly the frame's
// unscaled time in samples (a running fraction carried over), listening from the scene's main
// camera. The mixed block goes to the audio device (SDL2's, queued once per frame, or in a page
// the page's AudioWorklet where there is one; the device is opened on request and a run without
// one stays silent) and to a WAV file when one was
// asked for. The volumes and the mute are kept in the settings store in percent. While the game
// is paused (the time's pause factor is 0) every voice holds and the blocks are silent; sounds
// that do not follow game time are not started then either.
// Created by the app; game code reaches it through the static Play helpers, which do nothing
// when no audio runs (most tests). Main thread only.
class Audio : public EngineService {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr const char* kEffectsVolumeKey = "SoundEffectsVolume";
    static constexpr const char* kMusicVolumeKey = "SoundMusicVolume";
    static constexpr const char* kMutedKey = "SoundOff";  // the pause panel's sound switch too

    explicit Audio(Engine& engine);
    ~Audio() override;

    // The current engine's audio, when the app started it.
    static Audio* Find();
    static VoiceId Play(const std::string& sound, const VoiceParams& params = {});
    static VoiceId PlayAt(const std::string& sound, Vec3 position, float volume = 1);
    static void StopVoice(VoiceId id, float fadeSeconds = 0);

    // A sound by its file name in content/sounds ("Shot"); 0 (warned about once) when unknown.
    VoiceId Start(const std::string& sound, const VoiceParams& params = {});
    // The one music voice: a new name fades the old one out and the new one in; the name
    // playing already keeps playing.
    void PlayMusic(const std::string& sound, float fadeSeconds = 0.5f);
    void StopMusic(float fadeSeconds = 0.5f);
    Mixer& GetMixer() { return mixer_; }
    std::shared_ptr<const SoundClip> Clip(const std::string& sound) const;

    // Settings, in percent; changes are stored at once.
    int EffectsVolume() const { return effects_; }
    int MusicVolume() const { return music_; }
    bool Muted() const { return muted_; }
    void SetEffectsVolume(int percent);
    void SetMusicVolume(int percent);
    void SetMuted(bool muted);

    // From now on every mixed block is also written to the file (16-bit stereo).
    bool WriteWav(const std::filesystem::path& file, std::string& error);
    // False when a write of the file failed, with "PATH: reason" in WavError().
    bool CloseWav();
    const std::string& WavError() const { return wav_.Error(); }
    // Opens SDL2's audio device; false (with the reason in one info line) when there is none.
    bool OpenDevice();
    long long FramesMixed() const { return framesMixed_; }

    // Every sound started, with the output frame it started at, kept once asked for (tests).
    struct Started {
        std::string sound;
        long long frame;
    };
    void KeepStartLog(bool keep) { keepLog_ = keep; }
    const std::vector<Started>& StartLog() const { return log_; }

    void EndFrame(Engine& engine) override;
    void OnSceneUnloading(Engine& engine, Scene& scene) override;
    // Recipes saved, added or removed under --watch are rendered again (or dropped); voices
    // playing the old sound play it to their end.
    void OnContentReloaded(Engine& engine, const std::vector<std::string>& files) override;

private:
    void ApplyVolumes();
    int Stored(const char* key, int fallback) const;

    Engine& engine_;
    Mixer mixer_;
    std::map<std::string, std::shared_ptr<const SoundClip>> clips_;
    std::set<std::string> unknown_;
    std::string musicName_;
    VoiceId musicVoice_ = 0;
    int effects_ = 100, music_ = 100;
    bool muted_ = false;
    double pending_ = 0;  // samples owed to the next frame
    long long framesMixed_ = 0;
    std::vector<float> block_;
    std::vector<int16_t> pcm_;
    WavWriter wav_;
    unsigned device_ = 0;
    bool pageOutput_ = false;  // in a page: the blocks go to the page's AudioWorklet instead
    bool keepLog_ = false;
    std::vector<Started> log_;
};

}  // namespace Quillway::Platform
