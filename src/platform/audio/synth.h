#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quillway::Platform {

struct SoundLayer;

// The synthesiser behind the sound recipes: plain functions, the same samples on every run and
// machine (noise from a seeded generator of its own).
namespace Synth {

constexpr int kSampleRate = 44100;

// What is wrong with a layer's values, or empty.
std::string CheckLayer(const SoundLayer& layer);
// Adds the layer into out, starting at sample `offset` plus the layer's own start, with its
// frequencies times freqScale. With wrap, samples past the end go round to the start;
// without it, out grows as needed.
void AddLayer(const SoundLayer& layer, float freqScale, uint32_t seed, std::vector<float>& out, size_t offset,
              bool wrap);
// The frequency ratio of a note name to A4 ("C4", "F#3", "Bb2"); nothing when not a note.
std::optional<float> NoteRatio(const std::string& note);

}  // namespace Synth
}  // namespace Quillway::Platform
