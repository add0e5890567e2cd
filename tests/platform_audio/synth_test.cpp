/*
 * Checks the path from a JSON sound or music recipe to rendered samples. Recipes are loaded
 * through a content database, LoadClip takes the rendered clip from the asset, and the tests look
 * at single samples, lengths and peaks. Recipes that cannot be rendered must give no clip and an
 * error with the file and JSON path. Sample positions are worked out at 44100 samples per second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/sound_recipe.h"
#include "platform/audio/synth.h"
#include "platform/content/content_database.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// Gives null if the asset did not load, is not a sound or has no clip, with the reasons left in
// errors. The pointer does not own the clip, so the database has to outlive its use.
const SoundClip* LoadClip(ContentDatabase& db, const std::string& path, std::vector<LoadError>& errors) {
    auto* sound = dynamic_cast<SoundAsset*>(db.LoadAsset(path, errors));
    return sound && sound->Clip() ? sound->Clip().get() : nullptr;
}

TEST(SoundRecipe, EveryShippedRecipeRendersTheSameSamplesEachTimeAndStaysUnderFullScale) {
    const auto root = Testing::TestEngine::ContentDir();
    // Two databases over the same folder, so the second one renders each recipe again and does not
    // return the first one's clip.
    ContentDatabase first(root), second(root);
    std::vector<LoadError> errors;
    auto sounds = first.LoadAll<SoundAsset>("sounds", errors);
    ASSERT_TRUE(errors.empty()) << errors.front().ToString();
    // With no sounds found the loop below would pass without having checked anything.
    ASSERT_FALSE(sounds.empty());
    for (SoundAsset* sound : sounds) {
        SCOPED_TRACE(sound->AssetPath());
        ASSERT_TRUE(sound->Clip());
        const SoundClip* again = LoadClip(second, sound->AssetPath(), errors);
        ASSERT_TRUE(again);
        // Compared bit for bit, with no tolerance, so whatever noise a recipe uses has to come out
        // the same in each rendering.
        EXPECT_EQ(sound->Clip()->samples, again->samples);
        float peak = 0;
        // The asset's volume is not yet in the samples and is applied here, so the limits hold for
        // the level at which the sound is played.
        for (float s : sound->Clip()->samples) peak = std::max(peak, std::abs(s) * sound->volume);
        EXPECT_GT(peak, 0.01f) << "inaudible";
        EXPECT_LT(peak, 1.0f) << "clips on its own";
    }
}

TEST(SoundRecipe, ALoopWrapsItsTailAndMusicLastsItsSteps) {
    Testing::TempContent content;
    // The layer sounds from 0.05 s to 0.15 s in a loop of 0.1 s, or 4410 samples. The 0.05 s
    // beyond the end fold back onto samples 0 to 2205, so sample 1000 would be silent without the
    // wrap.
    content.Write("sounds/Loop.json", R"({"class": "Platform.SoundRecipe", "fields": {"loop": true, "length": 0.1,
        "layers": [{"wave": "sine", "frequency": 100, "start": 0.05, "attack": 0, "decay": 0.1, "release": 0}]}})");
    // At tempo 120 a beat is 0.5 s, and two steps to a beat make a step 0.25 s, or 11025 samples.
    // The bar line takes no step, so "x" is the fourth one and starts at sample 33075.
    content.Write("sounds/Tune.json", R"({"class": "Platform.MusicRecipe", "fields": {"tempo": 120, "stepsPerBeat": 2,
        "steps": 8, "instruments": [{"name": "beep", "layers": [{"wave": "square", "decay": 0.05}]}],
        "tracks": [{"instrument": "beep", "pattern": "A4 . | C5 x"}]}})");
    ContentDatabase db(content.Root());
    std::vector<LoadError> errors;
    const SoundClip* loop = LoadClip(db, "sounds/Loop", errors);
    const SoundClip* tune = LoadClip(db, "sounds/Tune", errors);
    ASSERT_TRUE(loop && tune) << (errors.empty() ? "" : errors.front().ToString());
    ASSERT_EQ(loop->samples.size(), 4410u);
    // The layer starts half way and rings for 0.1 s: its second half sounds at the loop's start.
    EXPECT_GT(std::abs(loop->samples[1000]), 0.01f);
    EXPECT_EQ(tune->samples.size(), 44100u * 2);  // 8 steps of a quarter second
    // The recipe does not ask for a loop: music loops by default.
    EXPECT_TRUE(tune->loop);
    EXPECT_GT(std::abs(tune->samples[3 * 11025 + 100]), 0.1f);  // "x" on the fourth step
    EXPECT_EQ(std::abs(tune->samples[11025 + 4000]), 0.0f);     // the rest after the first note
}

TEST(SoundRecipe, ABadRecipeIsRefusedWithItsFileAndJsonPath) {
    struct Case {
        const char* fields;
        const char* path;
    };
    // A bad value is reported at its layer, a value of the wrong type at the field itself. A loop
    // needs a length, and the last case is refused for its total: eleven holds of 59 s come to 649
    // s, so the error names the whole list.
    const Case cases[] = {
        {R"("layers": [{"wave": "hum"}])", "/fields/layers/0"},
        {R"("layers": [{"filter": "notch"}])", "/fields/layers/0"},
        {R"("layers": [{"frequency": -5}])", "/fields/layers/0"},
        {R"("layers": [])", "/fields/layers"},
        {R"("group": "voices", "layers": [{}])", "/fields/group"},
        {R"("loop": true, "layers": [{}])", "/fields/length"},
        {R"("layers": [{"decay": "long"}])", "/fields/layers/0/decay"},
        {R"("layers": [{"start": 1e12}])", "/fields/layers/0"},
        {R"("layers": [{"gain": 1e30}])", "/fields/layers/0"},
        {R"("layers": [{"hold": 59}, {"hold": 59}, {"hold": 59}, {"hold": 59}, {"hold": 59}, {"hold": 59}, {"hold": 59}, {"hold": 59}, {"hold": 59}, {"hold": 59}, {"hold": 59}])",
         "/fields/layers"},  // too long to render
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Testing::TempContent content;
        content.Write("sounds/Bad.json",
                      std::string(R"({"class": "Platform.SoundRecipe", "fields": {)") + c.fields + "}}");
        ContentDatabase db(content.Root());
        std::vector<LoadError> errors;
        const SoundClip* clip = LoadClip(db, "sounds/Bad", errors);
        EXPECT_FALSE(clip);
        ASSERT_FALSE(errors.empty());
        // Only the first error is compared, so a recipe may report more after it.
        EXPECT_EQ(errors.front().file, "sounds/Bad.json");
        EXPECT_EQ(errors.front().path, c.path) << errors.front().ToString();
    }
    Testing::TempContent content;
    content.Write("sounds/BadTune.json", R"({"class": "Platform.MusicRecipe", "fields": {
        "instruments": [{"name": "beep", "layers": [{}]}],
        "tracks": [{"instrument": "beep", "pattern": "A4 H9"}, {"instrument": "drum", "pattern": "x"}]}})");
    ContentDatabase db(content.Root());
    std::vector<LoadError> errors;
    EXPECT_FALSE(LoadClip(db, "sounds/BadTune", errors));
    // A bad note in one track does not hide the unknown instrument in the next.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].path, "/fields/tracks/0/pattern");
    EXPECT_EQ(errors[1].path, "/fields/tracks/1/instrument");
    // A step lasts 3 s at tempo 20 with one step to a beat, so 100 steps would be 300 s of music,
    // which is refused. The file is written after the database was made and is still found.
    content.Write("sounds/LongTune.json",
                  R"({"class": "Platform.MusicRecipe", "fields": {"tempo": 20, "stepsPerBeat": 1,
        "steps": 100, "instruments": [{"name": "beep", "layers": [{}]}], "tracks": [{"instrument": "beep", "pattern": "x"}]}})");
    // The list is used for both loads, so it is emptied to count only the errors of the second.
    errors.clear();
    EXPECT_FALSE(LoadClip(db, "sounds/LongTune", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "/fields/steps");
}

TEST(Synth, NotesAreEqualTemperedAroundA4) {
    EXPECT_FLOAT_EQ(*Synth::NoteRatio("A4"), 1.0f);
    EXPECT_FLOAT_EQ(*Synth::NoteRatio("A5"), 2.0f);
    // C4 is nine semitones below A4, and 440 times 2 to the power of -9/12 is 261.63.
    EXPECT_NEAR(*Synth::NoteRatio("C4") * 440, 261.63f, 0.01f);
    EXPECT_FLOAT_EQ(*Synth::NoteRatio("F#3"), *Synth::NoteRatio("Gb3"));
    // Text that is not a note gives an empty result instead of a ratio: here an unknown letter, a
    // missing octave and an octave of two digits.
    EXPECT_FALSE(Synth::NoteRatio("H4"));
    EXPECT_FALSE(Synth::NoteRatio("A"));
    EXPECT_FALSE(Synth::NoteRatio("A44"));
}

}  // namespace
