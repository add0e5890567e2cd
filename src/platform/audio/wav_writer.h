#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace Quillway::Platform {

// Writes 16-bit PCM WAV as the samples come (a header patched with the sizes at Close), so a run
// of any length can be heard afterwards. Samples are floats in [-1, 1], interleaved by channel.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::filesystem::path& file, int sampleRate, int channels, std::string& error);
    void Write(const float* samples, size_t count);
    // Finishes the header; false when a write failed on the way.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }
    uint64_t FramesWritten() const { return samples_ / static_cast<uint64_t>(channels_); }

    static int16_t ToPcm(float sample);

private:
    std::FILE* file_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 1;
    uint64_t samples_ = 0;
    bool failed_ = false;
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
