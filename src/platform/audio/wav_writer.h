#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/output_file.h"

namespace Quillway::Platform {

// Writes 16-bit PCM WAV as the samples come (a header patched with the sizes at Close), so a run
// of any length can be heard afterwards. Samples are floats in [-1, 1], interleaved by channel.
// The target must be a regular file or a new one (OutputFile); a write that fails is reported at
// Close, by Error().
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::filesystem::path& file, int sampleRate, int channels, std::string& error);
    void Write(const float* samples, size_t count);
    // Finishes the header; false when a write failed on the way, with the reason in Error().
    bool Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // "PATH: reason" of the first failure since Open.
    const std::string& Error() const { return file_.Error(); }

    static int16_t ToPcm(float sample);

private:
    OutputFile file_;
    int sampleRate_ = 0;
    int channels_ = 1;
    uint64_t samples_ = 0;
    std::vector<int16_t> buffer_;
};

// A WAV file read back (tests, the asset tool's listening aid): 16-bit PCM only.
struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};
bool ReadWav(const std::filesystem::path& file, WavData& out, std::string& error);

}  // namespace Quillway::Platform
