#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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
    ContentDatabase first(root), second(root);
    std::vector<LoadError> errors;
    auto sounds = first.LoadAll<SoundAsset>("sounds", errors);
    ASSERT_TRUE(errors.empty()) << errors.front().ToString();
    ASSERT_FALSE(sounds.empty());
    for (SoundAsset* sound : sounds) {
        SCOPED_TRACE(sound->AssetPath());
        ASSERT_TRUE(sound->Clip());
        const SoundClip* again = LoadClip(second, sound->AssetPath(), errors);
        ASSERT_TRUE(again);
        EXPECT_EQ(sound->Clip()->samples, again->samples);
        float peak = 0;
        for (float s : sound->Clip()->samples) peak = std::max(peak, std::abs(s) * sound->volume);
        EXPECT_EQ(sound->LoopSeam(), "");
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
    const Case cases[] = {
        {R"("layers": [{"wave": "hum"}])", "/fields/layers/0"},
        {R"("layers": [{"filter": "notch"}])", "/fields/layers/0"},
        {R"("layers": [{"frequency": -5}])", "/fields/layers/0/frequency"},
        {R"("layers": [])", "/fields/layers"},
        {R"("group": "voices", "layers": [{}])", "/fields/group"},
        {R"("loop": true, "layers": [{}])", "/fields/length"},
        {R"("layers": [{"decay": "long"}])", "/fields/layers/0/decay"},
        {R"("layers": [{"start": 1e12}])", "/fields/layers/0/start"},
        {R"("layers": [{"gain": 1e30}])", "/fields/layers/0/gain"},
        {R"("layers": [{"attack": 30, "hold": 30.5}])", "/fields/layers/0"},  // each in range, longer than 60 s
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
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].path, "/fields/tracks/0/pattern");
    EXPECT_EQ(errors[1].path, "/fields/tracks/1/instrument");
    content.Write("sounds/LongTune.json",
                  R"({"class": "Platform.MusicRecipe", "fields": {"tempo": 20, "stepsPerBeat": 1,
        "steps": 100, "instruments": [{"name": "beep", "layers": [{}]}], "tracks": [{"instrument": "beep", "pattern": "x"}]}})");
    errors.clear();
    EXPECT_FALSE(LoadClip(db, "sounds/LongTune", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "/fields/steps");
}

// Every number of a recipe has a domain, checked as it is read: the message names the field
// and its range. Each row is one number just outside (or far beyond) its domain.
TEST(SoundRecipe, EveryNumberIsCheckedAgainstItsDomain) {
    struct Case {
        const char* fields;  // of a sound effect, or of a music recipe with "instruments"/"tracks"
        const char* path;
        const char* domain;
    };
    const Case cases[] = {
        {R"("volume": 4.5)", "/fields/volume", "0 to 4"},
        {R"("minDistance": 0)", "/fields/minDistance", "0.01 to 100000"},
        {R"("maxDistance": 1e9)", "/fields/maxDistance", "0.01 to 100000"},
        {R"("seed": -1)", "/fields/seed", "at least 0"},
        {R"("length": 61)", "/fields/length", "0 to 60"},
        {R"("layers": [{"start": -0.1}])", "/fields/layers/0/start", "0 to 60"},
        {R"("layers": [{"frequency": 0.5}])", "/fields/layers/0/frequency", "1 to 20000"},
        {R"("layers": [{"frequency": 3.4e38}])", "/fields/layers/0/frequency", "1 to 20000"},
        {R"("layers": [{"frequencyEnd": 20001}])", "/fields/layers/0/frequencyEnd", "0 to 20000"},
        {R"("layers": [{"gain": -17}])", "/fields/layers/0/gain", "-16 to 16"},
        {R"("layers": [{"attack": -1}])", "/fields/layers/0/attack", "0 to 60"},
        {R"("layers": [{"decay": 61}])", "/fields/layers/0/decay", "0 to 60"},
        {R"("layers": [{"sustain": 1.5}])", "/fields/layers/0/sustain", "0 to 1"},
        {R"("layers": [{"hold": -1}])", "/fields/layers/0/hold", "0 to 60"},
        {R"("layers": [{"release": 1e6}])", "/fields/layers/0/release", "0 to 60"},
        {R"("layers": [{"filter": "lowpass", "cutoff": 0}])", "/fields/layers/0/cutoff", "1 to 20000"},
        {R"("layers": [{"cutoffEnd": -3}])", "/fields/layers/0/cutoffEnd", "0 to 20000"},
        {R"("layers": [{"resonance": 0}])", "/fields/layers/0/resonance", "0.1 to 20"},
        {R"("tempo": 401)", "/fields/tempo", "20 to 400"},
        {R"("stepsPerBeat": 0)", "/fields/stepsPerBeat", "1 to 16"},
        {R"("steps": 2000000000)", "/fields/steps", "1 to 1024"},
        {R"("instruments": [{"name": "lead", "layers": [{"frequency": 3.4e38}]}])",
         "/fields/instruments/0/layers/0/frequency", "1 to 20000"},
        {R"("tracks": [{"instrument": "beep", "pattern": "C8", "gain": 20}])", "/fields/tracks/0/gain", "-16 to 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string f = c.fields;
        const bool music = f.find("tempo") != std::string::npos || f.find("steps") != std::string::npos ||
                           f.find("instruments") != std::string::npos || f.find("tracks") != std::string::npos;
        Testing::TempContent content;
        content.Write("sounds/Bad.json", std::string(R"({"class": "Platform.)") +
                                             (music ? "MusicRecipe" : "SoundRecipe") + R"(", "fields": {)" + f + "}}");
        ContentDatabase db(content.Root());
        std::vector<LoadError> errors;
        EXPECT_FALSE(LoadClip(db, "sounds/Bad", errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front().path, c.path) << errors.front().ToString();
        EXPECT_NE(errors.front().message.find(std::string("this field is ") + c.domain), std::string::npos)
            << errors.front().message;
    }
}

// The budget of all recipes together: the one that would pass it is refused, naming its file,
// and nothing of it is rendered; the ones before it play.
TEST(SoundRecipe, RecipesTogetherStayWithinOneBudget) {
    Testing::TempContent content;
    std::string layers;
    for (int i = 0; i < 10; ++i) layers += std::string(i ? ", " : "") + R"({"attack": 0, "decay": 0, "hold": 59.95})";
    for (const char* name : {"A", "B", "C"})
        content.Write(std::string("sounds/") + name + ".json",
                      R"({"class": "Platform.SoundRecipe", "fields": {"layers": [)" + layers + "]}}");
    content.Write("sounds/D.json", R"({"class": "Platform.SoundRecipe", "fields": {"layers": [{}]}})");
    ContentDatabase db(content.Root());
    std::vector<LoadError> errors;
    auto rendered = SoundAsset::RenderAll(db, errors);
    ASSERT_EQ(rendered.size(), 2u);
    EXPECT_EQ(rendered[0]->AssetName(), "A");
    EXPECT_EQ(rendered[1]->AssetName(), "D");
    EXPECT_DOUBLE_EQ(rendered[0]->RenderSeconds(), 600);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].file, "sounds/B.json");
    EXPECT_EQ(errors[1].file, "sounds/C.json");
    EXPECT_NE(errors[0].message.find("at most 900 s together"), std::string::npos) << errors[0].message;
    // The shipped recipes fit with room for one more at its own cap.
    ContentDatabase shipped(Testing::TestEngine::ContentDir());
    std::vector<LoadError> none;
    double total = 0;
    for (SoundAsset* sound : SoundAsset::RenderAll(shipped, none)) total += sound->RenderSeconds();
    EXPECT_TRUE(none.empty());
    EXPECT_LE(total + 600, SoundAsset::kMaxSecondsTogether);
}

// A looped sound must meet its own start: a tone of 27.5 cycles in its loop clicks, whole cycles
// meet, and so does a filtered layer filling its loop (its filter does not start from rest at
// the seam) and noise (as rough at the seam as anywhere).
TEST(SoundRecipe, ALoopThatDoesNotMeetItsStartIsFound) {
    struct Case {
        const char* layer;
        float length;
        bool meets;
    };
    const Case cases[] = {
        {R"("wave": "saw", "frequency": 55)", 0.5f, false},
        {R"("wave": "saw", "frequency": 56)", 0.5f, true},
        {R"("wave": "sine", "frequency": 441)", 0.5f, false},
        {R"("wave": "sine", "frequency": 440)", 0.5f, true},
        {R"("wave": "saw", "frequency": 55, "filter": "lowpass", "cutoff": 420, "resonance": 1.5)", 0.5f, false},
        {R"("wave": "saw", "frequency": 56, "filter": "lowpass", "cutoff": 420, "resonance": 1.5)", 0.5f, true},
        {R"("wave": "noise", "filter": "bandpass", "cutoff": 900, "resonance": 2)", 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        Testing::TempContent content;
        content.Write("sounds/Loop.json", std::string(R"({"class": "Platform.SoundRecipe", "fields": {"loop": true,
            "length": )") + std::to_string(c.length) +
                                              R"(, "layers": [{"attack": 0, "decay": 0, "release": 0,
            "sustain": 1, "hold": )" + std::to_string(c.length) +
                                              ", " + c.layer + "}]}}");
        ContentDatabase db(content.Root());
        std::vector<LoadError> errors;
        auto* sound = dynamic_cast<SoundAsset*>(db.LoadAsset("sounds/Loop", errors));
        ASSERT_TRUE(sound && sound->Clip()) << errors.front().ToString();
        EXPECT_EQ(sound->LoopSeam().empty(), c.meets) << sound->LoopSeam();
    }
}

// The phase stays in the sine table whatever reaches the synthesiser unchecked: 3.4e38 Hz as
// C8 (once an infinite step in float), an infinite or a NaN frequency, with a sweep or without.
TEST(Synth, APhaseBeyondAnyFrequencyStillReadsInsideTheTable) {
    const float kInf = std::numeric_limits<float>::infinity();
    for (float frequency : {3.4e38f, kInf, std::numeric_limits<float>::quiet_NaN()})
        for (float end : {0.0f, 3.0e38f, kInf}) {
            SCOPED_TRACE(std::to_string(frequency) + " to " + std::to_string(end));
            SoundLayer layer;
            layer.frequency = frequency;
            layer.frequencyEnd = end;
            std::vector<float> out(2000, 0.0f);
            Synth::AddLayer(layer, *Synth::NoteRatio("C8"), 1, out, 0, true);
            for (float s : out) ASSERT_TRUE(std::isfinite(s));
        }
}

// A prefix is the start of the whole render and costs no more than itself.
TEST(SoundRecipe, APrefixIsTheStartOfTheSound) {
    ContentDatabase db(Testing::TestEngine::ContentDir());
    std::vector<LoadError> errors;
    for (const char* name : {"sounds/BarrelExplosion", "sounds/WinStinger"}) {
        SCOPED_TRACE(name);
        auto* sound = dynamic_cast<SoundAsset*>(db.LoadAsset(name, errors));
        ASSERT_TRUE(sound && sound->Clip());
        const auto& all = sound->Clip()->samples;
        auto prefix = sound->RenderPrefix(1000);
        ASSERT_EQ(prefix.size(), 1000u);
        EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), all.begin()));
        EXPECT_EQ(sound->RenderPrefix(all.size() + 5), all);
    }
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
