#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace Quillway::Fuzz {

// One fuzz input through one loader; shared by the fuzz targets and the regression test that
// replays the seed corpora and every input that once crashed. Each returns 0; a broken invariant
// aborts, which is what a fuzzer reports.
//
// The scene and asset inputs are read from a scratch content folder that holds a copy of every
// folder of the real content, so an input may name the shipped templates and assets. A scene
// that loads is started and runs a few frames; a scene input may carry templates of its own.
int SceneInput(const uint8_t* data, size_t size);     // as content/scenes/Fuzz.json (+ templates)
int AssetInput(const uint8_t* data, size_t size);     // as an asset file (JSON, or PNG by its signature)
int SettingsInput(const uint8_t* data, size_t size);  // as the settings store's file
int InputScriptInput(const uint8_t* data, size_t size);
// As an edit script's lines, run through a ContentEditor on a copy of Level1 (at most
// kEditScriptLines of them: each edit loads the level to check it).
int EditScriptInput(const uint8_t* data, size_t size);
inline constexpr int kEditScriptLines = 32;

// As a sound recipe, rendering only its first kSoundPrefixSamples: a recipe may render minutes
// of sound, which would take one input past the fuzzer's time and memory limits.
int SoundInput(const uint8_t* data, size_t size);
inline constexpr size_t kSoundPrefixSamples = 4410;  // 0.1 s

// The shipped content folder (QW_CONTENT_DIR, else the source tree's content/).
std::filesystem::path RealContent();

}  // namespace Quillway::Fuzz
