#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/audio/sound_recipe.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/camera.h"
#include "platform/services/settings_store.h"

namespace Quillway::Platform {

namespace {
// The device's queue is topped up to this much sound at most; beyond it a block is dropped, so
// a run faster than real time (or a stalled device) never builds up a long delay.
constexpr double kMaxQueuedSeconds = 0.15;
// About 1764 sample frames at 44100 Hz, well below the queue limit above.
constexpr double kLeadSeconds = 0.04;
// The sound libraries under SDL (ALSA's) print their own complaints on stderr when a machine
// has no sound card; SDL reports the same through SDL_GetError, which the info line says. So
// stderr is closed while the device is looked for.
class QuietStderr {
public:
#ifndef __EMSCRIPTEN__
    // Flushes first so text already buffered still reaches the real stderr. If the descriptor
    // cannot be saved, stderr is left alone, since it could not be restored. The redirection
    // affects the whole process while the object lives.
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        // Descriptor 2 now refers to /dev/null by itself, so this one is no longer needed.
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, 2);
        close(saved_);
    }

private:
    int saved_ = -1;
#endif
};

}  // namespace

Audio::Audio(Engine& engine) : engine_(engine) {
    std::vector<LoadError> errors;
    for (SoundAsset* sound : SoundAsset::RenderAll(engine.Content(), errors))
        clips_[sound->AssetName()] = sound->Clip();
    for (auto& e : errors) Log::Error(e.ToString());
    effects_ = Stored(kEffectsVolumeKey, 100);
    music_ = Stored(kMusicVolumeKey, 100);
    muted_ = Stored(kMutedKey, 0) != 0;
    ApplyVolumes();
}

Audio::~Audio() {
    CloseWav();
    // A non-zero device_ also means OpenDevice still holds its SDL_InitSubSystem, which the quit
    // here pairs with.
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

Audio* Audio::Find() { return Engine::HasCurrent() ? Engine::Current().FindService<Audio>() : nullptr; }

VoiceId Audio::Play(const std::string& sound, const VoiceParams& params) {
    Audio* audio = Find();
    return audio ? audio->Start(sound, params) : 0;
}

VoiceId Audio::PlayAt(const std::string& sound, Vec3 position, float volume) {
    VoiceParams p;
    p.positional = true;
    p.position = position;
    p.volume = volume;
    return Play(sound, p);
}

void Audio::StopVoice(VoiceId id, float fadeSeconds) {
    if (Audio* audio = Find(); audio && id) audio->mixer_.Stop(id, fadeSeconds);
}

std::shared_ptr<const SoundClip> Audio::Clip(const std::string& sound) const {
    auto it = clips_.find(sound);
    return it == clips_.end() ? nullptr : it->second;
}

VoiceId Audio::Start(const std::string& sound, const VoiceParams& params) {
    auto clip = Clip(sound);
    if (!clip) {
        // insert reports true just the first time a name is added, which limits the warning to one
        // per name.
        if (unknown_.insert(sound).second) Log::Warning("Sound '" + sound + "' is not in content/sounds");
        return 0;
    }
    // While paused, a clip that does not follow game time is dropped. One that does is accepted
    // and waits in the mixer until blocks are mixed again.
    if (Time::PauseFactor() == 0 && !clip->gameTime) return 0;
    // framesMixed_ is the first frame of the next block, where the voice will begin.
    if (keepLog_) log_.push_back({sound, framesMixed_});
    return mixer_.Play(std::move(clip), params);
}

void Audio::PlayMusic(const std::string& sound, float fadeSeconds) {
    // A finished or fading voice does not count as playing, so the same name then starts afresh.
    if (sound == musicName_ && mixer_.IsPlaying(musicVoice_)) return;
    StopMusic(fadeSeconds);
    VoiceParams p;
    p.fadeIn = fadeSeconds;
    musicVoice_ = Start(sound, p);
    // If the start failed the name stays empty, so a later call with the same name tries again.
    // The old music has been stopped by then.
    musicName_ = musicVoice_ ? sound : "";
}

void Audio::StopMusic(float fadeSeconds) {
    mixer_.Stop(musicVoice_, fadeSeconds);
    musicVoice_ = 0;
    musicName_.clear();
}

// HasKey separates a stored 0, a valid volume, from a key that was never written.
int Audio::Stored(const char* key, int fallback) const {
    auto& store = engine_.Service<SettingsStore>();
    return store.HasKey(key) ? store.GetInt(key) : fallback;
}

// Muting acts on the master volume alone, so both percentages survive it. Interface sounds share
// the effects setting.
void Audio::ApplyVolumes() {
    mixer_.SetMasterVolume(muted_ ? 0.0f : 1.0f);
    mixer_.SetGroupVolume(SoundGroup::Effects, effects_ / 100.0f);
    mixer_.SetGroupVolume(SoundGroup::Interface, effects_ / 100.0f);
    mixer_.SetGroupVolume(SoundGroup::Music, music_ / 100.0f);
}

void Audio::SetEffectsVolume(int percent) {
    effects_ = std::clamp(percent, 0, 100);
    engine_.Service<SettingsStore>().SetInt(kEffectsVolumeKey, effects_);
    ApplyVolumes();
}

void Audio::SetMusicVolume(int percent) {
    music_ = std::clamp(percent, 0, 100);
    engine_.Service<SettingsStore>().SetInt(kMusicVolumeKey, music_);
    ApplyVolumes();
}

void Audio::SetMuted(bool muted) {
    muted_ = muted;
    engine_.Service<SettingsStore>().SetInt(kMutedKey, muted ? 1 : 0);
    ApplyVolumes();
}

bool Audio::WriteWav(const std::filesystem::path& file, std::string& error) {
    return wav_.Open(file, kSampleRate, 2, error);
}

bool Audio::CloseWav() { return wav_.Close(); }

bool Audio::OpenDevice() {
    if (device_ || pageOutput_) return true;
#ifdef __EMSCRIPTEN__
    // The page's own output, an AudioWorklet fed every block, where the browser has one; SDL's,
    // on the main thread through a node browsers call deprecated, otherwise.
    if (EM_ASM_INT({ return Module.quillwayAudioOpen ? Module.quillwayAudioOpen($0) : 0; }, kSampleRate)) {
        pageOutput_ = true;
        Log::Info("Audio: device opened (the page's worklet)");
        return true;
    }
#endif
    std::string why;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else {
            SDL_AudioSpec want{};
            want.freq = kSampleRate;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = 1024;
            SDL_AudioSpec have{};
            // No changes allowed: SDL converts to whatever the device takes.
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (!device_) {
                why = SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (!device_) {
        Log::Info("Audio: no device, playing silent (" + why + ")");
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    Log::Info(std::string("Audio: device opened (") + SDL_GetCurrentAudioDriver() + ")");
    return true;
}

void Audio::EndFrame(Engine& engine) {
    if (Scene* scene = engine.ActiveScene())
        if (Camera* camera = Camera::Main(*scene))
            mixer_.SetListener(camera->GetTransform().Position(), camera->GetTransform().Right());
    pending_ += static_cast<double>(Time::UnscaledDeltaTime()) * kSampleRate;
    const int frames = static_cast<int>(std::floor(pending_ + 1e-6));
    pending_ -= frames;
    if (frames <= 0) return;
    block_.clear();
    if (Time::PauseFactor() == 0)
        block_.assign(static_cast<size_t>(frames) * 2, 0.0f);
    else
        mixer_.Mix(frames, Time::DeltaTime() > 0, block_);
    framesMixed_ += frames;
    if (wav_.IsOpen()) wav_.Write(block_.data(), block_.size());
#ifdef __EMSCRIPTEN__
    if (pageOutput_) {
        EM_ASM({ Module.quillwayAudioPush($0, $1); }, block_.data(), static_cast<int>(block_.size()));
        return;
    }
#endif
    if (device_) {
        const double queued = SDL_GetQueuedAudioSize(device_) / (4.0 * kSampleRate);
        if (queued < kMaxQueuedSeconds) {
            // An empty queue (the start, or after a stall) gets a lead of silence against gaps.
            const size_t lead = queued == 0 ? static_cast<size_t>(kLeadSeconds * kSampleRate) * 2 : 0;
            pcm_.assign(lead + block_.size(), 0);
            for (size_t i = 0; i < block_.size(); ++i) pcm_[lead + i] = WavWriter::ToPcm(block_[i]);
            SDL_QueueAudio(device_, pcm_.data(), static_cast<Uint32>(pcm_.size() * sizeof(int16_t)));
        }
    }
}

void Audio::OnContentReloaded(Engine& engine, const std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    for (const std::string& rel : files) {
        const fs::path path(rel);
        if (!rel.starts_with("sounds/") || path.extension() != ".json") continue;
        const std::string name = path.stem().string();
        std::error_code ec;
        if (!fs::is_regular_file(engine.Config().contentRoot / rel, ec)) {
            clips_.erase(name);
            continue;
        }
        std::vector<LoadError> errors;
        auto* sound = dynamic_cast<SoundAsset*>(engine.Content().LoadAsset(rel, errors));
        if (sound && errors.empty())
            clips_[name] = sound->Clip();
        else
            clips_.erase(name);  // not a sound any more
    }
}

// This only starts the fade. Its 0.05 s is 2205 samples, about three blocks at 60 frames a second,
// and the mixer drops the voices once it ends.
void Audio::OnSceneUnloading(Engine&, Scene&) {
    // A scene's loops (the car's engine) end with it; one-shots, music and the interface carry on.
    mixer_.StopGroup(SoundGroup::Effects, 0.05f, true);
}

}  // namespace Quillway::Platform
