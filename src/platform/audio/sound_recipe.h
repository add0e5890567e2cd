#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/content/asset.h"
#include "platform/content/reflect.h"

namespace Quillway::Platform {

class ContentDatabase;

enum class SoundGroup { Effects, Music, Interface };

// One synthesised layer of a sound: an oscillator or noise, shaped by an envelope and an
// optional filter. Frequencies and cutoffs sweep exponentially from their value to their `End`
// value over the layer's length (an `End` of 0 means no sweep). The envelope rises to 1 over
// `attack`, falls to `sustain` over `decay`, stays there for `hold`, then fades over `release`.
struct SoundLayer {
    std::string wave = "sine";  // "sine", "triangle", "square", "saw", "noise"
    float start = 0;            // seconds after the sound begins
    float frequency = 440;
    float frequencyEnd = 0;
    float gain = 1;
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0;
    float hold = 0;
    float release = 0.05f;
    std::string filter = "none";  // "none", "lowpass", "highpass", "bandpass"
    float cutoff = 2000;
    float cutoffEnd = 0;
    float resonance = 0.7f;  // the filter's Q

    float Length() const { return attack + decay + hold + release; }
    static void Describe(TypeBuilder<SoundLayer>& t);
};

// A sound rendered once, mono at the mixer's rate, shared by every voice that plays it.
struct SoundClip {
    std::string name;
    SoundGroup group = SoundGroup::Effects;
    float volume = 1;
    bool loop = false;
    bool gameTime = true;  // stands still while the game time does
    float minDistance = 0;
    float maxDistance = 0;
    std::vector<float> samples;
};

// What every sound asset of content/sounds shares: its group, volume, looping, whether it
// follows game time, and its distance falloff (full volume within minDistance of the camera,
// falling as minDistance / distance, silent beyond maxDistance). The asset is checked when it
// loads and renders its samples when its clip is first asked for (the recipe ships, not the
// samples); it keeps them for the process. Main thread only.
class SoundAsset : public Asset {
public:
    // What rendering every recipe of content/sounds may cost together, in seconds of sound (see
    // RenderSeconds): room for the shipped ones (about 70 s) and one more at its own cap of
    // 600 s. Without it 40 recipes at that cap took 13 s and 850 MB to start.
    static constexpr double kMaxSecondsTogether = 900;

    std::string group = "effects";  // "effects", "music", "interface"
    float volume = 1;
    bool loop = false;
    bool gameTime = true;
    float minDistance = 20;
    float maxDistance = 150;
    int seed = 1;  // of the noise

    void OnLoaded(LoadContext& ctx) override;
    // Rendered on the first call; empty when the recipe was refused.
    const std::shared_ptr<const SoundClip>& Clip() const;
    // The first samples of the sound (at most maxSamples), without the tails a loop wraps round
    // to its start; rendering costs no more than that prefix. Empty when refused.
    std::vector<float> RenderPrefix(size_t maxSamples) const;
    // The cost of rendering it: the seconds of its clip or of its layers (every note's) together,
    // whichever is longer. 0 when refused.
    double RenderSeconds() const { return seconds_; }

    // Every sound of content/sounds, rendered in file-name order while their RenderSeconds stay
    // within kMaxSecondsTogether; one that would pass it is refused with an error at its file.
    static std::vector<SoundAsset*> RenderAll(ContentDatabase& db, std::vector<LoadError>& errors);
    // Why a looped sound clicks where its end runs into its start, or empty (renders it).
    std::string LoopSeam() const;

    static void Describe(TypeBuilder<SoundAsset>& t);

protected:
    // Reports problems through ctx; the rest is asked only of a recipe that passed.
    virtual void Check(LoadContext& ctx) = 0;
    virtual size_t Samples() const = 0;  // of the whole clip
    virtual double LayerSeconds() const = 0;
    // Adds the sound into samples (zeroed, Samples() long or shorter); with wrap, tails past the
    // end go round to the start.
    virtual void Render(std::span<float> samples, bool wrap) const = 0;
    // What of the recipe itself keeps its loop from meeting, or empty.
    virtual std::string SeamOfLayers() const { return {}; }

private:
    bool checked_ = false;
    double seconds_ = 0;
    mutable std::shared_ptr<const SoundClip> clip_;
};

// A sound effect ("Platform.SoundRecipe"): layers mixed together. A looping recipe names its
// `length`, and layers running past it wrap round so the loop is seamless; otherwise the
// sound lasts until its last layer ends.
class SoundRecipe : public SoundAsset {
public:
    float length = 0;
    std::vector<SoundLayer> layers{SoundLayer{}};  // a new recipe starts as a short beep
    static void Describe(TypeBuilder<SoundRecipe>& t);

protected:
    void Check(LoadContext& ctx) override;
    size_t Samples() const override;
    double LayerSeconds() const override;
    void Render(std::span<float> samples, bool wrap) const override;
    std::string SeamOfLayers() const override;
};

// An instrument of a music recipe: layers authored at the note A4 (440 Hz); a note scales every
// layer's frequencies by its ratio to A4, and the step "x" plays the layers as authored (drums).
struct MusicInstrument {
    std::string name;
    std::vector<SoundLayer> layers;
    static void Describe(TypeBuilder<MusicInstrument>& t);
};

// A line of notes for one instrument: space-separated steps ("C4", "F#3", "Bb2", "x", or "."
// for a rest; "|" separates bars and is not a step), repeated to fill the loop.
struct MusicTrack {
    std::string instrument;
    std::string pattern;
    float gain = 1;
    static void Describe(TypeBuilder<MusicTrack>& t);
};

// A music loop ("Platform.MusicRecipe"): `steps` steps of a beat / stepsPerBeat at `tempo`
// beats a minute; notes that ring past the end wrap round to the start.
class MusicRecipe : public SoundAsset {
public:
    float tempo = 120;
    int stepsPerBeat = 4;
    int steps = 16;
    std::vector<MusicInstrument> instruments;
    std::vector<MusicTrack> tracks;

    // A new recipe starts as one instrument playing a scale.
    MusicRecipe() {
        loop = true;
        group = "music";
        instruments.push_back({"beep", {SoundLayer{}}});
        tracks.push_back({"beep", "C4 D4 E4 F4 G4 A4 B4 C5", 1});
    }
    float StepSeconds() const { return 60.0f / tempo / static_cast<float>(stepsPerBeat); }
    static void Describe(TypeBuilder<MusicRecipe>& t);

protected:
    void Check(LoadContext& ctx) override;
    size_t Samples() const override;
    double LayerSeconds() const override;
    void Render(std::span<float> samples, bool wrap) const override;
};

}  // namespace Quillway::Platform
