#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/wav_writer.h"
#include "platform/core/time.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// The process id in the name keeps test runs going on at the same time from writing to each
// other's files.
std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("quillway-audio-" + std::to_string(getpid()) + "-" + name);
}

int PeakOf(const WavData& wav) {
    int peak = 0;
    // Widened to int first, since the absolute value of -32768 does not fit in 16 bits.
    for (int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(Audio, EachFrameMixesItsOwnUnscaledTimeWhateverTheTimeScale) {
    const auto file = TempFile("pull.wav");
    {
        Testing::TestEngine t;
        t.NewScene();
        Audio& audio = t.engine().Service<Audio>();
        std::string why;
        ASSERT_TRUE(audio.WriteWav(file, why)) << why;
        double seconds = 0;
        const float steps[] = {1 / 60.0f, 1 / 30.0f, 0.0123f, 1 / 144.0f};
        for (int i = 0; i < 400; ++i) {
            // Fifty frames at normal speed alternate with fifty frozen ones, while the four step
            // lengths repeat throughout. All 400 steps count towards the expected length of about
            // 6.92 s.
            Time::SetTimeScale(i % 100 < 50 ? 1.0f : 0.0f);
            const float dt = steps[i % 4];
            t.Frame(dt);
            seconds += dt;
        }
        // One sample frame of slack over the whole run means that fractions of a frame must be
        // carried to the next step; dropping them each time would soon add up to more.
        EXPECT_NEAR(static_cast<double>(audio.FramesMixed()), seconds * Audio::kSampleRate, 1.0);
        ASSERT_TRUE(audio.CloseWav());
        WavData wav;
        ASSERT_TRUE(ReadWav(file, wav, why)) << why;
        EXPECT_EQ(wav.sampleRate, Audio::kSampleRate);
        EXPECT_EQ(wav.channels, 2);
        // The samples are interleaved stereo, two for each mixed frame.
        EXPECT_EQ(static_cast<long long>(wav.samples.size()), audio.FramesMixed() * 2);
    }
    std::filesystem::remove(file);
}

TEST(Audio, MuteSilencesTheWrittenFile) {
    // The loud pass is the control: it shows that these sounds do reach the file, so the zero peak
    // of the other pass comes from muting.
    for (bool muted : {false, true}) {
        const auto file = TempFile(muted ? "muted.wav" : "loud.wav");
        Testing::TestEngine t;
        t.NewScene();
        Audio& audio = t.engine().Service<Audio>();
        audio.SetMuted(muted);
        std::string why;
        ASSERT_TRUE(audio.WriteWav(file, why)) << why;
        audio.PlayMusic("MenuMusic", 0);
        for (const char* sound : {"ButtonTap", "AllyShot", "BarrelExplosion", "WinStinger"}) {
            // A muted sound still gets a voice and an id other than zero; muting changes the
            // output and not whether a sound is played.
            EXPECT_NE(Audio::Play(sound), 0u) << sound;
            t.Frames(10);
        }
        t.Frames(30);
        ASSERT_TRUE(audio.CloseWav());
        WavData wav;
        ASSERT_TRUE(ReadWav(file, wav, why)) << why;
        if (muted)
            EXPECT_EQ(PeakOf(wav), 0);
        else
            EXPECT_GT(PeakOf(wav), 3000);
        std::filesystem::remove(file);
    }
}

TEST(Audio, VolumesAndMutePersistAcrossARestart) {
    const auto data = TempFile("store");
    std::filesystem::create_directories(data);
    EngineConfig config;
    config.dataDir = data;
    {
        Testing::TestEngine t({}, config);
        Audio& audio = t.engine().Service<Audio>();
        EXPECT_EQ(audio.EffectsVolume(), 100);
        EXPECT_EQ(audio.MusicVolume(), 100);
        EXPECT_FALSE(audio.Muted());
        audio.SetEffectsVolume(40);
        audio.SetMusicVolume(130);  // kept within 0..100
        audio.SetMuted(true);
    }
    {
        // The first engine is gone by now and this one uses the same data folder, so the values
        // can only come from what was stored. The 130 comes back as 100, and 40 reaches the mixer
        // as a gain of 0.4.
        Testing::TestEngine t({}, config);
        Audio& audio = t.engine().Service<Audio>();
        EXPECT_EQ(audio.EffectsVolume(), 40);
        EXPECT_EQ(audio.MusicVolume(), 100);
        EXPECT_TRUE(audio.Muted());
        EXPECT_EQ(audio.GetMixer().GroupVolume(SoundGroup::Effects), 0.4f);
    }
    std::filesystem::remove_all(data);
}

TEST(Audio, AnUnknownSoundIsNoVoiceAndWithoutAudioNothingPlays) {
    Testing::TestEngine t;
    EXPECT_EQ(Audio::Play("ButtonTap"), 0u);  // no audio service started
    // Asking for the service starts it, and from here on the static Play has something to play
    // through.
    t.engine().Service<Audio>();
    EXPECT_EQ(Audio::Play("NoSuchSound"), 0u);
    EXPECT_NE(Audio::Play("ButtonTap"), 0u);
}

// Under --watch a saved recipe is heard at once: a reload renders the changed sounds again, takes
// in new ones and drops removed ones; a refused reload keeps what plays.
TEST(Audio, AContentReloadRendersTheChangedRecipesAgain) {
    Testing::TempContent content;
    content.Write("scenes/Empty.json", R"({"objects": []})");
    auto recipe = [](double length) {
        return R"({"class": "Platform.SoundRecipe", "fields": {"length": )" + std::to_string(length) +
               R"(, "layers": [{"wave": "sine", "frequency": 220, "decay": 0.05}]}})";
    };
    content.Write("sounds/Beep.json", recipe(0.1));
    content.Write("sounds/Gone.json", recipe(0.1));
    Testing::TestEngine t(content.Root());
    Audio& audio = t.engine().Service<Audio>();
    ASSERT_TRUE(t.engine().LoadSceneNow("Empty"));
    ASSERT_NE(audio.Clip("Beep"), nullptr);
    const size_t before = audio.Clip("Beep")->samples.size();

    content.Write("sounds/Beep.json", recipe(0.3));
    content.Write("sounds/New.json", recipe(0.1));
    std::filesystem::remove(content.Root() / "sounds/Gone.json");
    ASSERT_TRUE(t.engine().ReloadContentNow({"sounds/Beep.json", "sounds/Gone.json", "sounds/New.json"}));
    ASSERT_NE(audio.Clip("Beep"), nullptr);
    EXPECT_GT(audio.Clip("Beep")->samples.size(), before * 2);
    EXPECT_NE(audio.Clip("New"), nullptr);
    EXPECT_EQ(audio.Clip("Gone"), nullptr);

    const size_t reloaded = audio.Clip("Beep")->samples.size();
    content.Write("sounds/Beep.json", R"({"class": "Platform.SoundRecipe", "fields": {"length": "long"}})");
    EXPECT_FALSE(t.engine().ReloadContentNow({"sounds/Beep.json"}));
    ASSERT_NE(audio.Clip("Beep"), nullptr);
    EXPECT_EQ(audio.Clip("Beep")->samples.size(), reloaded);
}

TEST(WavWriter, WritesWhatReadsBack) {
    const auto file = TempFile("roundtrip.wav");
    WavWriter w;
    std::string why;
    ASSERT_TRUE(w.Open(file, 22050, 1, why)) << why;
    // Full scale is 32767, so 0.5 becomes 16383.5 and rounds to 16384. The values 2 and -3 are
    // outside the range and are held at 32767 and -32767 instead of wrapping round.
    const std::vector<float> samples = {0, 0.5f, -0.5f, 1, -1, 2, -3};
    w.Write(samples.data(), samples.size());
    ASSERT_TRUE(w.Close());
    WavData wav;
    ASSERT_TRUE(ReadWav(file, wav, why)) << why;
    EXPECT_EQ(wav.sampleRate, 22050);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{0, 16384, -16384, 32767, -32767, 32767, -32767}));
    std::filesystem::remove(file);
}

}  // namespace
