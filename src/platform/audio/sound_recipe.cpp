#include "platform/audio/sound_recipe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/audio/synth.h"
#include "platform/content/content_database.h"

namespace Quillway::Platform {

// The domains are what makes sense for sound (a frequency of 3.4e38 played as C8 once made an
// infinite phase); the sum of a layer's times is checked by Synth::CheckLayer.
void SoundLayer::Describe(TypeBuilder<SoundLayer>& t) {
    t.Field("wave", &SoundLayer::wave).Field("start", &SoundLayer::start).Range(0, 60);
    t.Field("frequency", &SoundLayer::frequency).Range(1, 20000);
    t.Field("frequencyEnd", &SoundLayer::frequencyEnd).Range(0, 20000);
    t.Field("gain", &SoundLayer::gain).Range(-16, 16);
    t.Field("attack", &SoundLayer::attack).Range(0, 60).Field("decay", &SoundLayer::decay).Range(0, 60);
    t.Field("sustain", &SoundLayer::sustain).Range(0, 1).Field("hold", &SoundLayer::hold).Range(0, 60);
    t.Field("release", &SoundLayer::release).Range(0, 60);
    t.Field("filter", &SoundLayer::filter).Field("cutoff", &SoundLayer::cutoff).Range(1, 20000);
    t.Field("cutoffEnd", &SoundLayer::cutoffEnd).Range(0, 20000);
    t.Field("resonance", &SoundLayer::resonance).Range(0.1, 20);
}
QW_REGISTER_RECORD(SoundLayer, "Platform.SoundLayer");

void MusicInstrument::Describe(TypeBuilder<MusicInstrument>& t) {
    t.Field("name", &MusicInstrument::name).Field("layers", &MusicInstrument::layers);
}
QW_REGISTER_RECORD(MusicInstrument, "Platform.MusicInstrument");

void MusicTrack::Describe(TypeBuilder<MusicTrack>& t) {
    t.Field("instrument", &MusicTrack::instrument).Field("pattern", &MusicTrack::pattern);
    t.Field("gain", &MusicTrack::gain).Range(-16, 16);
}
QW_REGISTER_RECORD(MusicTrack, "Platform.MusicTrack");

void SoundAsset::Describe(TypeBuilder<SoundAsset>& t) {
    t.Field("group", &SoundAsset::group).Field("volume", &SoundAsset::volume).Range(0, 4);
    t.Field("loop", &SoundAsset::loop).Field("gameTime", &SoundAsset::gameTime);
    t.Field("minDistance", &SoundAsset::minDistance).Range(0.01, 100000);
    t.Field("maxDistance", &SoundAsset::maxDistance).Range(0.01, 100000);
    t.Field("seed", &SoundAsset::seed).AtLeast(0);
}

void SoundAsset::OnLoaded(LoadContext& ctx) {
    if (group != "effects" && group != "music" && group != "interface")
        ctx.Error("/fields/group",
                  "unknown group '" + group + "'; a sound is in \"effects\", \"music\" or \"interface\"");
    if (maxDistance < minDistance) ctx.Error("/fields/minDistance", "minDistance is at most maxDistance");
    Check(ctx);
    // A field the reader refused (already reported) refuses the recipe too.
    if (ctx.errors && std::any_of(ctx.errors->begin(), ctx.errors->end(), [&](auto& e) { return e.file == ctx.file; }))
        return;
    checked_ = true;
    seconds_ = std::max(static_cast<double>(Samples()) / Synth::kSampleRate, LayerSeconds());
}

const std::shared_ptr<const SoundClip>& SoundAsset::Clip() const {
    if (clip_ || !checked_) return clip_;
    auto clip = std::make_shared<SoundClip>();
    clip->group = group == "music"       ? SoundGroup::Music
                  : group == "interface" ? SoundGroup::Interface
                                         : SoundGroup::Effects;
    clip->name = AssetName();
    clip->volume = volume;
    clip->loop = loop;
    clip->gameTime = gameTime;
    clip->minDistance = minDistance;
    clip->maxDistance = maxDistance;
    clip->samples.assign(Samples(), 0.0f);
    Render(clip->samples, true);
    clip_ = std::move(clip);
    return clip_;
}

std::vector<float> SoundAsset::RenderPrefix(size_t maxSamples) const {
    if (!checked_) return {};
    const size_t all = Samples();
    std::vector<float> samples(std::min(all, maxSamples), 0.0f);
    Render(samples, samples.size() == all);
    return samples;
}

std::string SoundAsset::LoopSeam() const {
    if (!loop || !Clip()) return {};
    if (std::string why = SeamOfLayers(); !why.empty()) return why;
    return Synth::LoopSeam(Clip()->samples);
}

std::vector<SoundAsset*> SoundAsset::RenderAll(ContentDatabase& db, std::vector<LoadError>& errors) {
    std::vector<SoundAsset*> rendered;
    double total = 0;
    for (SoundAsset* sound : db.LoadAll<SoundAsset>("sounds", errors)) {
        if (!sound->checked_) continue;
        if (total + sound->seconds_ > kMaxSecondsTogether) {
            char text[320];
            std::snprintf(text, sizeof text,
                          "refused: its %.0f s of sound would bring content/sounds to %.0f s, and the recipes "
                          "render at most %.0f s together (the ones before it in file-name order: %.0f s); shorten "
                          "this recipe or others",
                          sound->seconds_, total + sound->seconds_, kMaxSecondsTogether, total);
            errors.push_back({sound->AssetPath() + ".json", "", text});
            continue;
        }
        total += sound->seconds_;
        sound->Clip();
        rendered.push_back(sound);
    }
    return rendered;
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
    t.Field("length", &SoundRecipe::length).Range(0, 60).Field("layers", &SoundRecipe::layers);
    t.Entry("sounds/SoundRecipe", "SoundRecipe");
}
QW_REGISTER_ASSET(SoundRecipe, "Platform.SoundRecipe");

// Rendering is bounded, so no recipe can stall the loading of content: seconds of sound made.
constexpr float kMaxRenderSeconds = 600;
// Bounds the buffer of a music loop: 60 seconds are 2,646,000 samples.
constexpr float kMaxLoopSeconds = 60;

void SoundRecipe::Check(LoadContext& ctx) {
    CheckLayers(layers, "/fields/layers", ctx);
    if (LayerSeconds() > kMaxRenderSeconds)
        ctx.Error("/fields/layers", "the layers last more than 600 seconds together");
    if (loop && !(length >= 0.01)) ctx.Error("/fields/length", "a looping sound names its length, at least 0.01 s");
}

double SoundRecipe::LayerSeconds() const {
    double total = 0;
    for (auto& l : layers) total += l.Length();
    return total;
}

size_t SoundRecipe::Samples() const {
    if (length > 0) return static_cast<size_t>(std::llround(length * Synth::kSampleRate));
    size_t end = 0;
    for (auto& l : layers) end = std::max(end, Synth::LayerFirst(l) + Synth::LayerSamples(l));
    return end;
}

void SoundRecipe::Render(std::span<float> samples, bool wrap) const {
    for (size_t i = 0; i < layers.size(); ++i)
        Synth::AddLayer(layers[i], 1, static_cast<uint32_t>(seed) * 31u + static_cast<uint32_t>(i), samples, 0,
                        wrap && length > 0);
}

std::string SoundRecipe::SeamOfLayers() const {
    // A steady tone filling the loop must fit whole cycles in it; a hard wave's own jumps would
    // hide the one at the seam from the rendered check.
    for (size_t i = 0; i < layers.size(); ++i) {
        const SoundLayer& l = layers[i];
        if (l.wave == "noise" || l.frequencyEnd > 0 || l.Length() < length) continue;
        const double cycles = static_cast<double>(l.frequency) * length;
        if (std::abs(cycles - std::round(cycles)) <= 0.01) continue;
        char text[240];
        std::snprintf(text, sizeof text,
                      "layer %zu plays %.2f cycles of its %g Hz in the loop's %g s, so the loop's end does not meet "
                      "its start; give it a length that holds whole cycles",
                      i, cycles, static_cast<double>(l.frequency), static_cast<double>(length));
        return text;
    }
    return {};
}

void MusicRecipe::Describe(TypeBuilder<MusicRecipe>& t) {
    t.Base<SoundAsset>();
    t.Field("tempo", &MusicRecipe::tempo).Range(20, 400);
    t.Field("stepsPerBeat", &MusicRecipe::stepsPerBeat).Range(1, 16);
    t.Field("steps", &MusicRecipe::steps).Range(1, 1024).Field("instruments", &MusicRecipe::instruments);
    t.Field("tracks", &MusicRecipe::tracks);
    t.Entry("sounds/MusicRecipe", "MusicRecipe");
}
QW_REGISTER_ASSET(MusicRecipe, "Platform.MusicRecipe");

void MusicRecipe::Check(LoadContext& ctx) {
    if (!loop) ctx.Error("/fields/loop", "music loops");
    for (size_t i = 0; i < instruments.size(); ++i)
        CheckLayers(instruments[i].layers, "/fields/instruments/" + std::to_string(i) + "/layers", ctx);
    if (tracks.empty()) ctx.Error("/fields/tracks", "music needs at least one track");
    // Out of their domains (reported already) these would make the sums below meaningless.
    if (!(tempo >= 20 && tempo <= 400 && stepsPerBeat >= 1 && stepsPerBeat <= 16 && steps >= 1 && steps <= 1024))
        return;
    if (StepSeconds() * static_cast<float>(steps) > kMaxLoopSeconds)
        ctx.Error("/fields/steps", "the loop lasts more than 60 seconds");
    for (size_t i = 0; i < tracks.size(); ++i) {
        const std::string at = "/fields/tracks/" + std::to_string(i);
        const MusicTrack& track = tracks[i];
        bool found = false;
        for (auto& inst : instruments) found = found || inst.name == track.instrument;
        if (!found) ctx.Error(at + "/instrument", "no instrument is named '" + track.instrument + "'");
        auto pattern = Steps(track.pattern);
        if (pattern.empty()) ctx.Error(at + "/pattern", "a pattern has at least one step");
        for (auto& s : pattern)
            if (s != "." && s != "x" && !Synth::NoteRatio(s)) {
                ctx.Error(at + "/pattern", "step '" + s + "' is not a note (\"C4\", \"F#3\", \"Bb2\"), \"x\" or \".\"");
                break;
            }
    }
    if (LayerSeconds() > kMaxRenderSeconds)
        ctx.Error("/fields/tracks", "the notes last more than 600 seconds together");
}

double MusicRecipe::LayerSeconds() const {
    double total = 0;
    for (const MusicTrack& track : tracks) {
        auto pattern = Steps(track.pattern);
        double instrumentSeconds = 0;
        for (auto& inst : instruments)
            if (inst.name == track.instrument)
                for (auto& l : inst.layers) instrumentSeconds += l.Length();
        for (int n = 0; n < std::min(steps, 1024) && !pattern.empty(); ++n)
            if (pattern[static_cast<size_t>(n) % pattern.size()] != ".") total += instrumentSeconds;
    }
    return total;
}

size_t MusicRecipe::Samples() const {
    return static_cast<size_t>(std::llround(static_cast<double>(StepSeconds()) * steps * Synth::kSampleRate));
}

void MusicRecipe::Render(std::span<float> samples, bool wrap) const {
    const double step = StepSeconds();
    uint32_t noteSeed = static_cast<uint32_t>(seed);
    for (const MusicTrack& track : tracks) {
        const MusicInstrument* inst = nullptr;
        for (auto& i : instruments)
            if (i.name == track.instrument) inst = &i;
        auto pattern = Steps(track.pattern);
        for (int n = 0; n < steps; ++n) {
            const std::string& s = pattern[static_cast<size_t>(n) % pattern.size()];
            if (s == ".") continue;
            const float ratio = s == "x" ? 1.0f : *Synth::NoteRatio(s);
            const size_t at = static_cast<size_t>(std::llround(n * step * Synth::kSampleRate));
            for (SoundLayer layer : inst->layers) {
                layer.gain *= track.gain;
                Synth::AddLayer(layer, ratio, ++noteSeed, samples, at, wrap);
            }
        }
    }
}

}  // namespace Quillway::Platform
