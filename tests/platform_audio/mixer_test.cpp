/*
 * Feeds generated sine tones to a mixer and measures the peaks of the interleaved stereo it
 * returns. Tone builds the clips and Peak reads the loudest sample, so the expectations are
 * amplitudes and voice counts, with no audio device or engine involved. Voices advance only
 * through Mix, whose second argument says whether game time is running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

std::shared_ptr<const SoundClip> Tone(float amplitude, size_t samples, SoundGroup group = SoundGroup::Effects,
                                      bool loop = false, bool gameTime = true) {
    auto clip = std::make_shared<SoundClip>();
    clip->name = "Tone";
    clip->group = group;
    clip->loop = loop;
    clip->gameTime = gameTime;
    clip->minDistance = 10;
    clip->maxDistance = 100;
    clip->samples.resize(samples);
    // One cycle takes about 100 samples, so even a short stretch of the tone reaches its full
    // amplitude and Peak can be compared with it.
    for (size_t i = 0; i < samples; ++i) clip->samples[i] = amplitude * static_cast<float>(std::sin(i * 0.0627));
    return clip;
}

// Channel 0 is left and 1 is right, by even and odd index; the default of -1 takes both. An empty
// buffer gives 0.
float Peak(const std::vector<float>& s, int channel = -1) {
    float p = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (channel < 0 || static_cast<int>(i % 2) == channel) p = std::max(p, std::abs(s[i]));
    return p;
}

TEST(Mixer, ManyLoudVoicesNeverPassTheCeiling) {
    Mixer mixer;
    auto clip = Tone(0.9f, 20000);
    // Forty tones of 0.9 in step with each other add up to 36 before panning, far over the
    // ceiling, so the limiter has to turn them down hard. The lower bound on the peak makes sure
    // that it does not do so by going nearly silent.
    for (int i = 0; i < 40; ++i) {
        auto c = std::make_shared<SoundClip>(*clip);  // different clips: no merging
        VoiceParams p;
        p.pan = (i % 3) - 1.0f;
        mixer.Play(c, p);
    }
    std::vector<float> out;
    mixer.Mix(20000, true, out);
    ASSERT_EQ(out.size(), 40000u);
    EXPECT_LE(Peak(out), Mixer::kCeiling + 1e-6f);
    EXPECT_GT(Peak(out), 0.8f);
    EXPECT_LT(mixer.LimiterGain(), 0.2f);
}

TEST(Mixer, TheSameEffectFiredManyTimesInAFrameIsOneLouderVoice) {
    Mixer single, many;
    auto clip = Tone(0.1f, 4000);
    single.Play(clip);
    for (int i = 0; i < 4; ++i) many.Play(clip);
    EXPECT_EQ(many.VoiceCount(), 1u);
    std::vector<float> a, b;
    single.Mix(2000, true, a);
    // Half of the 4000 samples are left after this, so the merged voice is still alive when the
    // later Play brings the count to 2.
    many.Mix(2000, true, b);
    EXPECT_NEAR(Peak(b) / Peak(a), 2.0f, 0.01f);  // root of 4, not 4
    // Fired again in the next frame, it is a voice of its own.
    many.Play(clip);
    EXPECT_EQ(many.VoiceCount(), 2u);
}

TEST(Mixer, GameSoundsStandStillWhileTheGameIsFrozenAndTheInterfaceCarriesOn) {
    Mixer mixer;
    VoiceId game = mixer.Play(Tone(0.2f, 3000));
    mixer.Play(Tone(0.2f, 3000, SoundGroup::Interface, false, false));
    std::vector<float> frozen;
    mixer.Mix(1000, false, frozen);
    EXPECT_NEAR(Peak(frozen), 0.2f, 0.01f);  // the interface alone
    std::vector<float> rest;
    // The interface clip has 2000 of its 3000 samples left. It ends at frame 2000, which is index
    // 4000 in the interleaved buffer, and from there on nothing may sound.
    mixer.Mix(5000, false, rest);
    EXPECT_EQ(Peak({rest.begin() + 4000, rest.end()}), 0.0f);  // once the interface sound ended
    // The frozen voice has been silent through 6000 frames but keeps its place, so it must neither
    // end nor move on.
    EXPECT_TRUE(mixer.IsPlaying(game));
    std::vector<float> running;
    mixer.Mix(3000, true, running);  // the game voice plays its whole clip once time runs
    EXPECT_NEAR(Peak(running), 0.2f, 0.01f);
    EXPECT_FALSE(mixer.IsPlaying(game));
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST(Mixer, DistanceAndSideShapeAPositionalVoice) {
    struct Case {
        Vec3 position;
        float left, right;  // expected peaks, roughly
    };
    // The listener at the origin with its right along +x; full volume within 10, none past 100.
    const Case cases[] = {
        {{0, 0, 5}, 0.5f, 0.5f},       // in front, near
        {{0, 0, 40}, 0.125f, 0.125f},  // a quarter at four times the near distance
        {{0, 0, 150}, 0, 0},           // too far
    };
    for (const Case& c : cases) {
        // A new mixer for each case, so that no voice or limiter state is carried over from the
        // one before.
        Mixer mixer;
        mixer.SetListener({0, 0, 0}, {1, 0, 0});
        VoiceParams p;
        p.positional = true;
        p.position = c.position;
        mixer.Play(Tone(0.5f, 2000), p);
        std::vector<float> out;
        mixer.Mix(2000, true, out);
        EXPECT_NEAR(Peak(out, 0), c.left, 0.01f) << c.position.z;
        EXPECT_NEAR(Peak(out, 1), c.right, 0.01f) << c.position.z;
    }
    Mixer mixer;
    mixer.SetListener({0, 0, 0}, {1, 0, 0});
    VoiceParams p;
    p.positional = true;
    // At 8 the voice is inside the near distance of 10 and loses nothing to distance, so the
    // difference between the channels comes from the side alone.
    p.position = {8, 0, 0};
    mixer.Play(Tone(0.3f, 2000), p);
    std::vector<float> out;
    mixer.Mix(2000, true, out);
    EXPECT_GT(Peak(out, 1), 3 * Peak(out, 0));
}

TEST(Mixer, LoopsPlayUntilStoppedAndFadeOut) {
    Mixer mixer;
    VoiceParams p;
    p.fadeIn = 0.01f;
    VoiceId id = mixer.Play(Tone(0.4f, 500, SoundGroup::Effects, true), p);
    std::vector<float> out;
    // The clip has only 500 samples, so 20000 frames take it round 40 times.
    mixer.Mix(20000, true, out);
    EXPECT_LT(std::abs(out[0]), 0.01f);                             // faded in
    EXPECT_NEAR(Peak({out.end() - 2000, out.end()}), 0.4f, 0.02f);  // still looping
    mixer.Stop(id, 0.1f);
    out.clear();
    // Runs on beyond the fade, so the tail has to be quiet and the voice released without another
    // call.
    mixer.Mix(8820, true, out);
    EXPECT_LT(Peak({out.end() - 200, out.end()}), 0.01f);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST(Mixer, GroupVolumesMuteAndDuckTheMusicUnderLoudEffects) {
    // All three mixers share this one clip; the playing position belongs to the voice, so they do
    // not disturb each other.
    auto music = Tone(0.2f, 40000, SoundGroup::Music, true, false);
    Mixer alone, ducked, muted;
    alone.Play(music);
    ducked.Play(music);
    ducked.Play(Tone(0.6f, 40000));
    muted.Play(music);
    muted.SetGroupVolume(SoundGroup::Music, 0);
    std::vector<float> a, d, m;
    alone.Mix(40000, true, a);
    // Both tones are in step and would peak at 0.8 together. A tail under 0.72 means that less
    // than 0.12 of the music's 0.2 is left; only the end is measured, to give the ducking time to
    // settle.
    ducked.Mix(40000, true, d);
    muted.Mix(40000, true, m);
    EXPECT_EQ(Peak(m), 0.0f);
    // The loud effect alone peaks at 0.6 and the music would add 0.2: ducked, much less.
    EXPECT_LT(Peak({d.end() - 4000, d.end()}), 0.72f);
    // Music with nothing over it keeps its full level, so it does not duck itself.
    EXPECT_NEAR(Peak(a), 0.2f, 0.01f);
}

}  // namespace
