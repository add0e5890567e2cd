/*
 * Clicks the sound buttons of Level1's menu directly, without a pointer, and checks that one click
 * reaches three places: the audio service, the button's own label and the settings store.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/services/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "support/test_engine.h"
#include "ui/sound_settings.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// Finds a button by its object's name and throws when there is none, so callers can hold a
// reference.
Button& MenuButton(Scene& scene, const std::string& name) {
    for (Button* b : scene.FindAll<Button>())
        if (b->Object().Name() == name) return *b;
    throw std::runtime_error("no button " + name);
}

std::string Label(Button& b) {
    // The button needs a first child whose object carries a Text.
    return b.Object().GetTransform().Children().front()->Owner().GetComponent<Text>()->GetText();
}

TEST(SoundSettings, TheMenuButtonsStepTheVolumesAndMuteAndSayTheSetting) {
    Testing::TestEngine t;
    Audio& audio = t.engine().Service<Audio>();
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
    t.Frame();
    Button& mute = MenuButton(t.scene(), "MuteButton");
    Button& effects = MenuButton(t.scene(), "EffectsButton");
    Button& music = MenuButton(t.scene(), "MusicButton");
    EXPECT_EQ(Label(mute), "SOUND ON");
    EXPECT_EQ(Label(effects), "EFFECTS 100%");
    mute.Click();
    // Two clicks step the effects from 100 through 75 to 50.
    effects.Click();
    effects.Click();
    music.Click();
    EXPECT_TRUE(audio.Muted());
    EXPECT_EQ(audio.EffectsVolume(), 50);
    EXPECT_EQ(audio.MusicVolume(), 75);
    EXPECT_EQ(Label(mute), "SOUND OFF");
    EXPECT_EQ(Label(effects), "EFFECTS 50%");
    EXPECT_EQ(Label(music), "MUSIC 75%");
    EXPECT_EQ(t.engine().Service<SettingsStore>().GetInt(Audio::kEffectsVolumeKey), 50);
    // Volumes fall by 25 and wrap: 25 gives 0, and 0 gives 100.
    for (int from : {100, 75, 50, 25, 0}) EXPECT_EQ(SoundSettings::NextVolume(from), from == 0 ? 100 : from - 25);
}

}  // namespace
