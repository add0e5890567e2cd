#pragma once
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/sound_recipe.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

using VoiceId = unsigned;  // 0 is no voice

struct VoiceParams {
    float volume = 1;
    float pitch = 1;  // playback rate: 2 is an octave up and twice as fast
    float pan = 0;    // -1 left to 1 right, for a voice without a position
    bool positional = false;
    Vec3 position{};
    float fadeIn = 0;  // seconds
};

// Mixes the voices of rendered clips into stereo blocks, as many samples as it is asked for, on
// the caller's thread (the frame's), with no clock of its own: the frame decides how much time
// passes, so a run sounds the same at any speed. Each voice is weighed by its clip's and its own
// volume, its group's volume and, when positional, a falloff with distance from the listener and
// a pan toward its side; music is ducked under loud effects; a limiter keeps the sum under full
// scale. Voices of clips that follow game time stand still while the game does. The same
// one-shot clip started again before the next mix joins the voice already started (louder, by
// the root of the summed squares of the volumes, instead of doubled).
class Mixer {
public:
    static constexpr float kCeiling = 0.89f;  // about -1 dB full scale

    VoiceId Play(std::shared_ptr<const SoundClip> clip, const VoiceParams& params = {});
    // Fades the voice out over the given seconds (0: at once).
    void Stop(VoiceId id, float fadeSeconds = 0);
    // Every voice of a group, or every looping voice of it.
    void StopGroup(SoundGroup group, float fadeSeconds, bool loopingOnly = false);
    bool IsPlaying(VoiceId id) const;
    void SetVolume(VoiceId id, float volume);
    void SetPitch(VoiceId id, float pitch);
    void SetPosition(VoiceId id, Vec3 position);

    void SetListener(Vec3 position, Vec3 right);
    void SetGroupVolume(SoundGroup group, float volume);
    float GroupVolume(SoundGroup group) const { return groupVolume_[Index(group)]; }
    void SetMasterVolume(float volume) { master_ = volume; }
    // A clip that never sounds (trailers and tests leave out the engine or the music).
    void SetClipMuted(const std::string& clipName, bool muted);

    // Appends `frames` stereo frames (left, right) to out. gameRunning: the game time moved.
    void Mix(int frames, bool gameRunning, std::vector<float>& out);
    size_t VoiceCount() const { return voices_.size(); }
    // The limiter's gain after the last mix (1: not limiting).
    float LimiterGain() const { return limiter_; }

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const SoundClip> clip;
        VoiceParams params;
        double position = 0;  // in samples of the clip
        float fade = 1;
        float fadeStep = 0;  // per output sample
        bool fresh = true;   // started since the last mix
        bool started = false;
        float left = 0, right = 0;  // gains at the end of the last mix, to glide from
    };
    static size_t Index(SoundGroup g) { return static_cast<size_t>(g); }
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void Gains(const Voice& v, float& left, float& right) const;

    std::vector<Voice> voices_;
    VoiceId next_ = 1;
    Vec3 listener_{};
    Vec3 right_{1, 0, 0};
    std::array<float, 3> groupVolume_{1, 1, 1};
    float master_ = 1;
    std::set<std::string> mutedClips_;
    float limiter_ = 1;
    float effectsLevel_ = 0;  // follows the loudness of effects, for ducking music
    float duck_ = 1;
    std::vector<float> music_, rest_;
};

}  // namespace Quillway::Platform
