#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Quillway::Platform {

struct SoundLayer;

// The synthesiser behind the sound recipes: plain functions, the same samples on every run and
// machine (noise from a seeded generator of its own).
namespace Synth {

constexpr int kSampleRate = 44100;

// What is wrong with a layer beyond the domains of its fields, or empty.
std::string CheckLayer(const SoundLayer& layer);
// The layer's first sample after its sound's start, and how many samples it lasts.
size_t LayerFirst(const SoundLayer& layer);
size_t LayerSamples(const SoundLayer& layer);
// Adds the layer into out, starting at sample `offset` plus the layer's own start, with its
// frequencies times freqScale. With wrap, samples past the end go round to the start; without
// it they are dropped (and not computed).
void AddLayer(const SoundLayer& layer, float freqScale, uint32_t seed, std::span<float> out, size_t offset, bool wrap);
// Why a looped sound clicks where its end runs into its start, or empty when it meets.
std::string LoopSeam(std::span<const float> samples);
// The frequency ratio of a note name to A4 ("C4", "F#3", "Bb2"); nothing when not a note.
std::optional<float> NoteRatio(const std::string& note);

}  // namespace Synth
}  // namespace Quillway::Platform
