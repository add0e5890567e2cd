/*
 * Turns the authored fields of effects and music loops into mono sample buffers once, when the
 * asset loads. OnLoaded tests the shared fields, runs the recipe's own Check, and lets Render fill
 * the clip only if no error was recorded for the file. Render relies on what Check established,
 * such as non-empty patterns and known instruments, without testing again, so the two must change
 * together. Both recipes build their sound by repeated Synth::AddLayer calls that sum into one
 * buffer.
 */
#include "platform/audio/sound_recipe.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/audio/synth.h"

namespace Quillway::Platform {

void SoundLayer::Describe(TypeBuilder<SoundLayer>& t) {
    t.Field("wave", &SoundLayer::wave).Field("start", &SoundLayer::start);
    t.Field("frequency", &SoundLayer::frequency).Field("frequencyEnd", &SoundLayer::frequencyEnd);
    t.Field("gain", &SoundLayer::gain).Field("attack", &SoundLayer::attack).Field("decay", &SoundLayer::decay);
    t.Field("sustain", &SoundLayer::sustain).Field("hold", &SoundLayer::hold).Field("release", &SoundLayer::release);
    t.Field("filter", &SoundLayer::filter).Field("cutoff", &SoundLayer::cutoff);
    t.Field("cutoffEnd", &SoundLayer::cutoffEnd).Field("resonance", &SoundLayer::resonance);
}
QW_REGISTER_RECORD(SoundLayer, "Platform.SoundLayer");

void MusicInstrument::Describe(TypeBuilder<MusicInstrument>& t) {
    t.Field("name", &MusicInstrument::name).Field("layers", &MusicInstrument::layers);
}
QW_REGISTER_RECORD(MusicInstrument, "Platform.MusicInstrument");

void MusicTrack::Describe(TypeBuilder<MusicTrack>& t) {
    t.Field("instrument", &MusicTrack::instrument).Field("pattern", &MusicTrack::pattern);
    t.Field("gain", &MusicTrack::gain);
}
QW_REGISTER_RECORD(MusicTrack, "Platform.MusicTrack");

// The names given here are also the ones in the error paths below ("/fields/volume"), so a renamed
// field has to change in both places.
void SoundAsset::Describe(TypeBuilder<SoundAsset>& t) {
    t.Field("group", &SoundAsset::group).Field("volume", &SoundAsset::volume).Field("loop", &SoundAsset::loop);
    t.Field("gameTime", &SoundAsset::gameTime).Field("minDistance", &SoundAsset::minDistance);
    t.Field("maxDistance", &SoundAsset::maxDistance).Field("seed", &SoundAsset::seed);
}

// A failed test does not return at once, so one load can report several problems. clip_ is
// assigned last, after rendering, so a refused recipe never exposes a partly filled clip.
void SoundAsset::OnLoaded(LoadContext& ctx) {
    auto clip = std::make_shared<SoundClip>();
    if (group == "effects")
        clip->group = SoundGroup::Effects;
    else if (group == "music")
        clip->group = SoundGroup::Music;
    else if (group == "interface")
        clip->group = SoundGroup::Interface;
    else
        ctx.Error("/fields/group",
                  "unknown group '" + group + "'; a sound is in \"effects\", \"music\" or \"interface\"");
    // Finiteness is tested first because NaN compares false with both bounds and would pass.
    if (!std::isfinite(volume) || volume < 0 || volume > 4) ctx.Error("/fields/volume", "volume is from 0 to 4");
    if (!std::isfinite(minDistance) || minDistance <= 0 || !std::isfinite(maxDistance) || maxDistance < minDistance)
        ctx.Error("/fields/minDistance", "distances are positive, minDistance at most maxDistance");
    // Has to run before the scan of the errors, so that the recipe's own problems also stop the
    // rendering.
    Check(ctx);
    // A field the reader refused (already reported) refuses the recipe too.
    if (ctx.errors && std::any_of(ctx.errors->begin(), ctx.errors->end(), [&](auto& e) { return e.file == ctx.file; }))
        return;
    clip->name = AssetName();
    clip->volume = volume;
    clip->loop = loop;
    clip->gameTime = gameTime;
    clip->minDistance = minDistance;
    clip->maxDistance = maxDistance;
    Render(clip->samples);
    // From here on the clip is const and shared with the voices that play it, so everything in it
    // must be filled in before this line.
    clip_ = std::move(clip);
}

namespace {
// The layer's index is appended to the path so the error points at the layer itself: the third
// layer of the first instrument is "/fields/instruments/0/layers/2".
void CheckLayers(const std::vector<SoundLayer>& layers, const std::string& path, LoadContext& ctx) {
    if (layers.empty()) ctx.Error(path, "a sound needs at least one layer");
    for (size_t i = 0; i < layers.size(); ++i)
        if (std::string why = Synth::CheckLayer(layers[i]); !why.empty())
            ctx.Error(path + "/" + std::to_string(i), why);
}

// Any run of white space separates steps, and a bar line is dropped only when it stands alone: "C4
// | D4 ." gives three steps, while "C4|D4" stays one step, which Check refuses as not a note.
std::vector<std::string> Steps(const std::string& pattern) {
    std::istringstream in(pattern);
    std::vector<std::string> steps;
    for (std::string s; in >> s;)
        if (s != "|") steps.push_back(s);
    return steps;
}
}  // namespace

void SoundRecipe::Describe(TypeBuilder<SoundRecipe>& t) {
    t.Base<SoundAsset>();
    t.Field("length", &SoundRecipe::length).Field("layers", &SoundRecipe::layers);
    t.Entry("sounds/SoundRecipe", "SoundRecipe");
}
QW_REGISTER_ASSET(SoundRecipe, "Platform.SoundRecipe");

// Rendering is bounded, so no recipe can stall the loading of content: seconds of sound made.
constexpr float kMaxRenderSeconds = 600;
// Bounds the buffer of a music loop: 60 seconds are 2,646,000 samples.
constexpr float kMaxLoopSeconds = 60;

void SoundRecipe::Check(LoadContext& ctx) {
    CheckLayers(layers, "/fields/layers", ctx);
    // Sums the time synthesised, not the time heard: two layers of 60 seconds count as 120 even
    // when they overlap, and a late start adds nothing.
    float total = 0;
    for (auto& l : layers) total += l.Length();
    if (total > kMaxRenderSeconds) ctx.Error("/fields/layers", "the layers last more than 600 seconds together");
    // A length of 0 leaves the end open, which a loop cannot have since it needs a fixed size to
    // wrap in.
    if (!std::isfinite(length) || length < 0 || length > 60 || (loop && length <= 0))
        ctx.Error("/fields/length", "length is from 0 to 60 seconds, and a looping sound names it");
}

void SoundRecipe::Render(std::vector<float>& samples) const {
    if (length > 0) samples.assign(static_cast<size_t>(std::llround(length * Synth::kSampleRate)), 0.0f);
    // Each layer gets its own seed, so two noise layers of one sound differ: seed 1 gives 31, 32
    // and so on.
    for (size_t i = 0; i < layers.size(); ++i)
        Synth::AddLayer(layers[i], 1, static_cast<uint32_t>(seed) * 31u + static_cast<uint32_t>(i), samples, 0,
                        length > 0);
}

void MusicRecipe::Describe(TypeBuilder<MusicRecipe>& t) {
    t.Base<SoundAsset>();
    t.Field("tempo", &MusicRecipe::tempo).Field("stepsPerBeat", &MusicRecipe::stepsPerBeat);
    t.Field("steps", &MusicRecipe::steps).Field("instruments", &MusicRecipe::instruments);
    t.Field("tracks", &MusicRecipe::tracks);
    t.Entry("sounds/MusicRecipe", "MusicRecipe");
}
QW_REGISTER_ASSET(MusicRecipe, "Platform.MusicRecipe");

void MusicRecipe::Check(LoadContext& ctx) {
    if (!std::isfinite(tempo) || tempo < 20 || tempo > 400)
        ctx.Error("/fields/tempo", "tempo is 20 to 400 beats a minute");
    if (stepsPerBeat < 1 || stepsPerBeat > 16) ctx.Error("/fields/stepsPerBeat", "stepsPerBeat is 1 to 16");
    if (steps < 1 || steps > 1024) ctx.Error("/fields/steps", "steps is 1 to 1024");
    if (!loop) ctx.Error("/fields/loop", "music loops");
    for (size_t i = 0; i < instruments.size(); ++i)
        CheckLayers(instruments[i].layers, "/fields/instruments/" + std::to_string(i) + "/layers", ctx);
    if (tracks.empty()) ctx.Error("/fields/tracks", "music needs at least one track");
    // The guards keep StepSeconds from dividing by a zero already reported above. At tempo 120
    // with 4 steps a beat a step is 0.125 seconds, so 480 steps just fit.
    if (std::isfinite(tempo) && tempo >= 20 && stepsPerBeat >= 1 &&
        StepSeconds() * static_cast<float>(steps) > kMaxLoopSeconds)
        ctx.Error("/fields/steps", "the loop lasts more than 60 seconds");
    float noteSeconds = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const std::string at = "/fields/tracks/" + std::to_string(i);
        const MusicTrack& track = tracks[i];
        bool found = false;
        for (auto& inst : instruments) found = found || inst.name == track.instrument;
        if (!found) ctx.Error(at + "/instrument", "no instrument is named '" + track.instrument + "'");
        auto pattern = Steps(track.pattern);
        if (pattern.empty()) ctx.Error(at + "/pattern", "a pattern has at least one step");
        // If instruments share a name, the layers of all of them are counted although Render plays
        // one, so the estimate errs on the high side.
        float instrumentSeconds = 0;
        for (auto& inst : instruments)
            if (inst.name == track.instrument)
                for (auto& l : inst.layers) instrumentSeconds += l.Length();
        // Counts the notes as Render plays them, with the pattern repeated: "x ." over 16 steps is
        // 8 notes, which add 4 seconds for an instrument of 0.5. An empty pattern is skipped
        // because the modulo would divide by zero.
        for (int n = 0; n < steps && !pattern.empty(); ++n)
            if (pattern[static_cast<size_t>(n) % pattern.size()] != ".") noteSeconds += instrumentSeconds;
        for (auto& s : pattern)
            if (s != "." && s != "x" && !Synth::NoteRatio(s)) {
                ctx.Error(at + "/pattern", "step '" + s + "' is not a note (\"C4\", \"F#3\", \"Bb2\"), \"x\" or \".\"");
                break;
            }
    }
    if (noteSeconds > kMaxRenderSeconds) ctx.Error("/fields/tracks", "the notes last more than 600 seconds together");
}

void MusicRecipe::Render(std::vector<float>& samples) const {
    const double step = StepSeconds();
    samples.assign(static_cast<size_t>(std::llround(step * steps * Synth::kSampleRate)), 0.0f);
    uint32_t noteSeed = static_cast<uint32_t>(seed);
    for (const MusicTrack& track : tracks) {
        // Check has made sure that a match exists. Without a break, the last instrument of that
        // name wins.
        const MusicInstrument* inst = nullptr;
        for (auto& i : instruments)
            if (i.name == track.instrument) inst = &i;
        auto pattern = Steps(track.pattern);
        for (int n = 0; n < steps; ++n) {
            const std::string& s = pattern[static_cast<size_t>(n) % pattern.size()];
            if (s == ".") continue;
            const float ratio = s == "x" ? 1.0f : *Synth::NoteRatio(s);
            // Computed from n each time instead of adding up rounded steps, so the rounding does
            // not drift: at 5512.5 samples a step, step 1 lands on 5513 and step 2 on 11025.
            const size_t at = static_cast<size_t>(std::llround(n * step * Synth::kSampleRate));
            // A copy, because the track's gain must not change the instrument that other tracks
            // may use.
            for (SoundLayer layer : inst->layers) {
                layer.gain *= track.gain;
                // The seed advances for each layer of each note across all tracks, so repeated
                // noise hits differ; reordering the tracks changes their noise.
                Synth::AddLayer(layer, ratio, ++noteSeed, samples, at, true);
            }
        }
    }
}

}  // namespace Quillway::Platform
