/*
 * Turns a club by hand through three rounds of an attack and counts the swing sounds in the audio
 * start log after each round.
 */
#include <gtest/gtest.h>

#include <string>

#include "combat/bat.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/math/quat.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

int Count(const Audio& audio, const std::string& sound) {
    int n = 0;
    for (auto& s : audio.StartLog()) n += s.sound == sound;
    return n;
}

// The club turned through the boss's attack clip: wind up, blow, hold, lift.
TEST(BatSound, EachBlowOfTheAttackIsOneWhooshAndTheWindUpNone) {
    Testing::TestEngine t;
    Audio& audio = t.engine().Service<Audio>();
    // Switched on before the club first moves, so that the log covers every blow.
    audio.KeepStartLog(true);
    Scene& scene = t.NewScene();
    SceneObject& club = scene.CreateObject("Club");
    club.AddComponent<Character::Bat>();
    const struct { float seconds, degrees; } keys[] = {{0, -60}, {0.5f, -100}, {0.8f, 35}, {1.05f, 35}, {1.4f, -60}};
    constexpr float kFrame = 1.0f / 60.0f;
    for (int blow = 0; blow < 3; ++blow) {
        for (int k = 0; k + 1 < 5; ++k) {
            // Adding 0.5 rounds to the nearest frame: the spans become 30, 18, 15 and 21 frames.
            const int frames = static_cast<int>((keys[k + 1].seconds - keys[k].seconds) / kFrame + 0.5f);
            for (int f = 1; f <= frames; ++f) {
                // Counting from 1 lands the last frame exactly on the next key. The blow turns 135
                // degrees in 18 frames, 7.5 a frame, against about 1.3 in the wind up and 4.5 in
                // the lift.
                float a = keys[k].degrees + (keys[k + 1].degrees - keys[k].degrees) * f / frames;
                club.GetTransform().SetRotation(Quat::Euler(a, 0, 0));
                t.Frame(kFrame);
            }
        }
        // The log is not emptied between rounds, so the total grows by one each time; a whoosh
        // from the wind up or the lift would raise it further.
        EXPECT_EQ(Count(audio, "BossSwing"), blow + 1);
    }
}

}  // namespace
