#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "autoplay/auto_player.h"
#include "platform/audio/audio.h"
#include "platform/audio/wav_writer.h"
#include "platform/core/time.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// Mean square of the stereo frames [from, to), clamped to the file.
double Energy(const WavData& wav, long long from, long long to) {
    const long long frames = static_cast<long long>(wav.samples.size()) / 2;
    from = std::clamp(from, 0LL, frames);
    to = std::clamp(to, 0LL, frames);
    double sum = 0;
    for (long long i = 2 * from; i < 2 * to; ++i) sum += static_cast<double>(wav.samples[i]) * wav.samples[i];
    return to > from ? sum / static_cast<double>(2 * (to - from)) : 0;
}

// A level played by the autoplayer with the music and the engine left out, so what is heard is
// the events; a stretch of the drive is paused. Level10 has every event, one by one; the first
// level is too gentle for that (its car is never hit).
TEST(LevelAudio, EveryEventOfALevelIsHeardNothingClipsAndAPauseIsSilent) {
    const auto file =
        std::filesystem::temp_directory_path() / ("quillway-level10-" + std::to_string(getpid()) + ".wav");
    Testing::TestEngine t;
    Audio& audio = t.engine().Service<Audio>();
    audio.SetMusicVolume(0);
    audio.GetMixer().SetClipMuted("CarEngine", true);
    audio.KeepStartLog(true);
    std::string why;
    ASSERT_TRUE(audio.WriteWav(file, why)) << why;
    ASSERT_TRUE(t.engine().LoadSceneNow("Level10"));
    Autoplay::AutoPlayer player(t.engine());
    std::optional<Autoplay::LevelResult> result;
    constexpr float kFrameTime = 1.0f / 60.0f;
    int frames = 0, drivingFrames = 0;
    long long pauseFrom = -1, pauseTo = -1;
    while (!result && frames < 60 * 120) {
        if (std::string(player.PhaseName()) == "driving" && ++drivingFrames == 90) {
            // Paused as the pause panel does; its button taps stay silent too.
            pauseFrom = audio.FramesMixed();
            Time::SetPauseFactor(0);
            Audio::Play("ButtonTap");
            t.Frames(30, kFrameTime);
            frames += 30;
            pauseTo = audio.FramesMixed();
            Time::SetPauseFactor(1);
        }
        player.BeforeFrame();
        t.Frame(kFrameTime);
        ++frames;
        result = player.TakeResult();
    }
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->outcome, "won");
    ASSERT_GE(pauseFrom, 0) << "the car never drove";
    ASSERT_TRUE(audio.CloseWav());
    WavData wav;
    ASSERT_TRUE(ReadWav(file, wav, why)) << why;
    std::filesystem::remove(file);

    const long long length = static_cast<long long>(wav.samples.size()) / 2;
    EXPECT_NEAR(static_cast<double>(length), frames * static_cast<double>(kFrameTime) * Audio::kSampleRate, 1.0);
    int peak = 0;
    for (int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 32767) << "a sample clips";
    EXPECT_GT(peak, 3000);
    EXPECT_EQ(Energy(wav, pauseFrom, pauseTo), 0.0) << "the paused frames sound";

    // An event is weighed against the 100 ms before it when no other sound started in the 150 ms
    // before it (the start of a louder blow, or its loud first moments, would outweigh a shot
    // that is still plainly heard). Sounds started in the same frame count as one event.
    std::set<std::string> played, weighed;
    const long long window = Audio::kSampleRate / 10, quiet = Audio::kSampleRate * 15 / 100;
    const auto& log = audio.StartLog();
    for (const Audio::Started& s : log) {
        if (s.sound == "CarEngine" || s.sound.ends_with("Music")) continue;
        played.insert(s.sound);
        bool alone = true;
        for (const Audio::Started& other : log)
            if (other.frame < s.frame && other.frame >= s.frame - quiet && !other.sound.ends_with("Music"))
                alone = false;
        if (!alone) continue;
        weighed.insert(s.sound);
        EXPECT_GT(Energy(wav, s.frame, s.frame + window), Energy(wav, s.frame - window, s.frame))
            << s.sound << " at " << s.frame / static_cast<double>(Audio::kSampleRate) << " s";
    }
    for (const char* expected : {"AllyShot", "EnemyShot", "HitCharacter", "HitCar", "Death", "AllySeated",
                                 "RouteComplete", "ButtonTap", "WinStinger"})
        EXPECT_TRUE(played.count(expected)) << expected << " never played";
    for (const char* expected : {"AllyShot", "EnemyShot", "HitCharacter", "Death", "WinStinger"})
        EXPECT_TRUE(weighed.count(expected)) << expected << " was never heard on its own";
}

}  // namespace
