/*
 * Keeps a list of playing voices and renders them into interleaved stereo. Play, Stop and the
 * setters only change voice state; Mix does the sound work and is also where ended voices are
 * removed. It resamples each voice into a music bus or a bus for everything else, lowers the music
 * by the level of the other bus, and limits the sum. Duck, level and limiter state carry over
 * between calls, so block borders leave no step. There is no locking, so calls must not overlap.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/synth.h"

namespace Quillway::Platform {

namespace {
constexpr float kRate = static_cast<float>(Synth::kSampleRate);
// Share of the remaining gap closed per sample: after the given time, here 0.15 s or 6615 samples,
// about 37 % of the gap is left. The next two work the same way.
const float kLimiterRelease = 1.0f - std::exp(-1.0f / (0.15f * kRate));
const float kLevelRelease = 1.0f - std::exp(-1.0f / (0.3f * kRate));
const float kDuckGlide = 1.0f - std::exp(-1.0f / (0.08f * kRate));
constexpr float kDuckDepth = 0.55f;  // music falls to 45 % under loud effects
constexpr float kPanWidth = 0.8f;    // a voice beside the camera still reaches the far ear
}  // namespace

VoiceId Mixer::Play(std::shared_ptr<const SoundClip> clip, const VoiceParams& params) {
    if (!clip || clip->samples.empty()) return 0;
    // The same one-shot started again before the next Mix joins the voice already waiting. Both
    // callers then hold one id, so stopping either stops both, and the later call's pitch, pan and
    // fade-in are not used.
    if (!clip->loop)
        for (Voice& v : voices_)
            if (v.fresh && v.clip == clip && v.fadeStep >= 0) {
                // Volumes add as power: 0.6 and 0.8 give 1.0, not 1.4.
                v.params.volume = std::sqrt(v.params.volume * v.params.volume + params.volume * params.volume);
                if (params.positional && v.params.positional &&
                    Distance(params.position, listener_) < Distance(v.params.position, listener_))
                    v.params.position = params.position;
                return v.id;
            }
    Voice v;
    v.id = next_++;
    // 0 is the id for no voice, so the counter skips it when it wraps.
    if (next_ == 0) next_ = 1;
    v.clip = std::move(clip);
    v.params = params;
    if (params.fadeIn > 0) {
        v.fade = 0;
        v.fadeStep = 1.0f / (params.fadeIn * kRate);
    }
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

// The pointer holds only until voices_ gains or loses an element.
Mixer::Voice* Mixer::Find(VoiceId id) {
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}
const Mixer::Voice* Mixer::Find(VoiceId id) const { return const_cast<Mixer*>(this)->Find(id); }

// A negative fadeStep marks a voice as stopping; Mix removes it once the fade is at 0. A fade
// starts from the current level, so a voice at 0.5 stopped over 1 s is silent after half a second.
void Mixer::Stop(VoiceId id, float fadeSeconds) {
    Voice* v = Find(id);
    if (!v) return;
    if (fadeSeconds <= 0)
        v->fade = 0, v->fadeStep = -1;
    else
        v->fadeStep = -1.0f / (fadeSeconds * kRate);
}

void Mixer::StopGroup(SoundGroup group, float fadeSeconds, bool loopingOnly) {
    for (Voice& v : voices_)
        if (v.clip->group == group && (!loopingOnly || v.clip->loop)) Stop(v.id, fadeSeconds);
}

// A voice that is fading out no longer counts as playing, though it is still heard.
bool Mixer::IsPlaying(VoiceId id) const {
    const Voice* v = Find(id);
    return v && v->fadeStep >= 0;
}

void Mixer::SetVolume(VoiceId id, float volume) {
    if (Voice* v = Find(id)) v->params.volume = volume;
}
// The lower bound keeps the voice moving: a pitch of 0 becomes 0.05, so a one-shot still reaches
// its end.
void Mixer::SetPitch(VoiceId id, float pitch) {
    if (Voice* v = Find(id)) v->params.pitch = std::clamp(pitch, 0.05f, 8.0f);
}
void Mixer::SetPosition(VoiceId id, Vec3 position) {
    if (Voice* v = Find(id)) v->params.position = position;
}

void Mixer::SetListener(Vec3 position, Vec3 right) {
    listener_ = position;
    // A vector too short to give a direction keeps the previous one and avoids dividing by about
    // zero.
    if (right.Length() > 1e-6f) right_ = right.Normalized();
}

void Mixer::SetGroupVolume(SoundGroup group, float volume) { groupVolume_[Index(group)] = std::max(0.0f, volume); }

// Works by clip name, for voices now playing and later ones. Muted voices still advance, so they
// resume further on.
void Mixer::SetClipMuted(const std::string& clipName, bool muted) {
    if (muted)
        mutedClips_.insert(clipName);
    else
        mutedClips_.erase(clipName);
}

void Mixer::Gains(const Voice& v, float& left, float& right) const {
    const SoundClip& c = *v.clip;
    float gain = master_ * groupVolume_[Index(c.group)] * c.volume * v.params.volume;
    if (mutedClips_.count(c.name)) gain = 0;
    float pan = v.params.pan;
    if (v.params.positional) {
        Vec3 to = v.params.position - listener_;
        float d = to.Length();
        // With a minDistance of 5 and a maxDistance of 50, a distance of 10 gives 0.5, just under
        // 50 gives about 0.1, and 50 gives 0.
        gain *= d <= c.minDistance ? 1.0f : d >= c.maxDistance ? 0.0f : c.minDistance / d;
        // A source at the listener has no direction and plays in the centre. The voice's own pan
        // is not used when it is positional.
        pan = d > 1e-4f ? Dot(to / d, right_) * kPanWidth : 0.0f;
    }
    // Constant power: the centre plays at the gain in both ears.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * 0.25f * 3.14159265f;
    // Pan 0 is 45 degrees, and the factor of root 2 makes both sides 1. Pan 0.8 is 81 degrees:
    // about 0.22 left and 1.40 right.
    left = gain * std::cos(angle) * 1.41421356f;
    right = gain * std::sin(angle) * 1.41421356f;
}

void Mixer::Mix(int frames, bool gameRunning, std::vector<float>& out) {
    if (frames <= 0) return;
    const size_t n = static_cast<size_t>(frames);
    music_.assign(n * 2, 0.0f);
    rest_.assign(n * 2, 0.0f);
    for (Voice& v : voices_) {
        // A held voice keeps its position, fade and last gains, and goes on from there.
        if (v.clip->gameTime && !gameRunning) continue;
        float left, right;
        Gains(v, left, right);
        // The first block starts at its target gains, so the attack of a sound is not softened by
        // a glide.
        if (!v.started) v.left = left, v.right = right, v.started = true;
        std::vector<float>& bus = v.clip->group == SoundGroup::Music ? music_ : rest_;
        const std::vector<float>& s = v.clip->samples;
        const double size = static_cast<double>(s.size());
        const double step = v.params.pitch;
        for (size_t i = 0; i < n; ++i) {
            if (v.position >= size) {
                if (!v.clip->loop) break;
                // Subtracts whole lengths, since a fast voice can pass a short loop more than
                // once: size 3 and position 7.5 give 1.5.
                v.position -= size * std::floor(v.position / size);
            }
            const size_t a = static_cast<size_t>(v.position);
            // Past the last sample a loop blends into its first one, while a one-shot repeats the
            // last.
            const size_t b = a + 1 < s.size() ? a + 1 : (v.clip->loop ? 0 : a);
            const float frac = static_cast<float>(v.position - static_cast<double>(a));
            const float x = (s[a] + (s[b] - s[a]) * frac) * v.fade;
            // Gains glide over the block, so a moving voice or a volume change does not click.
            const float t = static_cast<float>(i + 1) / static_cast<float>(n);
            bus[2 * i] += x * (v.left + (left - v.left) * t);
            bus[2 * i + 1] += x * (v.right + (right - v.right) * t);
            v.position += step;
            if (v.fadeStep != 0) {
                // The step comes before the tests, so a fade-in starting at 0 is not mistaken for
                // a finished fade-out.
                v.fade = std::clamp(v.fade + v.fadeStep, 0.0f, 1.0f);
                if (v.fade >= 1 && v.fadeStep > 0) v.fadeStep = 0;
                if (v.fade <= 0) break;
            }
        }
        v.left = left;
        v.right = right;
    }
    // The fadeStep test spares a voice that is held at fade 0 before its fade-in has begun.
    std::erase_if(voices_, [](const Voice& v) {
        return (v.fadeStep < 0 && v.fade <= 0) ||
               (!v.clip->loop && v.position >= static_cast<double>(v.clip->samples.size()));
    });
    // Ends the merging window, for held voices too.
    for (Voice& v : voices_) v.fresh = false;

    out.reserve(out.size() + n * 2);
    for (size_t i = 0; i < n; ++i) {
        const float el = std::max(std::abs(rest_[2 * i]), std::abs(rest_[2 * i + 1]));
        // Rises at once and falls slowly. It reads the non-music bus alone, so music never lowers
        // itself.
        effectsLevel_ = el > effectsLevel_ ? el : effectsLevel_ + (el - effectsLevel_) * kLevelRelease;
        // A level up to 0.15 leaves music at 1, 0.325 asks for 0.725, and 0.5 or more for 0.45.
        // duck_ glides there to avoid a jump.
        const float duckTarget = 1 - kDuckDepth * std::clamp((effectsLevel_ - 0.15f) / 0.35f, 0.0f, 1.0f);
        duck_ += (duckTarget - duck_) * kDuckGlide;
        float l = rest_[2 * i] + music_[2 * i] * duck_;
        float r = rest_[2 * i + 1] + music_[2 * i + 1] * duck_;
        // The limiter: an instant cut to the ceiling, a slow return to unity.
        const float peak = std::max(std::abs(l), std::abs(r));
        if (peak * limiter_ > kCeiling)
            limiter_ = kCeiling / peak;
        else
            limiter_ += (1 - limiter_) * kLimiterRelease;
        // The release step just above may lift the gain over the ceiling again, so it is tested
        // once more. One gain for both channels keeps the stereo balance.
        if (peak * limiter_ > kCeiling) limiter_ = kCeiling / peak;
        out.push_back(l * limiter_);
        out.push_back(r * limiter_);
    }
}

}  // namespace Quillway::Platform
