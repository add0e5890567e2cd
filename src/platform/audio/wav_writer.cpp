#include "platform/audio/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace Quillway::Platform {

namespace {
void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
// The top byte is widened to unsigned before the shift, since as an int it could run into the sign
// bit.
uint32_t Get32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// `samples` counts the values of all channels together. One second of stereo at 44100 is 88200
// samples, so 176400 data bytes, and 176436 in the RIFF size, which leaves out the first 8 bytes.
void Header(unsigned char* h, int rate, int channels, uint64_t samples) {
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(samples * 2, 0xFFFFFFF0u));
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, static_cast<uint16_t>(channels));
    Put32(h + 24, static_cast<uint32_t>(rate));
    Put32(h + 28, static_cast<uint32_t>(rate * channels * 2));
    Put16(h + 32, static_cast<uint16_t>(channels * 2));
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, data);
}
}  // namespace

int16_t WavWriter::ToPcm(float sample) {
    // NaN and infinities become silence, not full scale. Scaling by 32767 keeps both sides
    // symmetric, so -32768 is never produced.
    float s = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
    return static_cast<int16_t>(std::lrint(s * 32767.0f));
}

bool WavWriter::Open(const std::filesystem::path& file, int sampleRate, int channels, std::string& error) {
    Close();
    if (!file_.Open(file)) {
        error = "cannot write " + file_.Error();
        return false;
    }
    sampleRate_ = sampleRate;
    channels_ = channels;
    samples_ = 0;
    unsigned char h[44];
    Header(h, sampleRate_, channels_, 0);
    file_.Write(h, sizeof h);
    return true;
}

void WavWriter::Write(const float* samples, size_t count) {
    if (!file_.IsOpen() || count == 0) return;
    buffer_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        int16_t v = ToPcm(samples[i]);
        // Little-endian on disk whatever the machine.
        unsigned char b[2];
        Put16(b, static_cast<uint16_t>(v));
        std::memcpy(&buffer_[i], b, 2);
    }
    file_.Write(buffer_.data(), count * 2);
    samples_ += count;
}

bool WavWriter::Close() {
    if (!file_.IsOpen()) return !file_.Failed();
    unsigned char h[44];
    Header(h, sampleRate_, channels_, samples_);
    file_.WriteAt(0, h, sizeof h);
    return file_.Close();
}

// A file that cannot be opened reads as empty and is reported as not a WAV file. After a failure,
// out may already hold the channels and rate.
bool ReadWav(const std::filesystem::path& file, WavData& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = file.string() + " is not a WAV file";
        return false;
    }
    size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = Get32(&bytes[at + 4]);
        const unsigned char* body = &bytes[at + 8];
        // A chunk that claims more bytes than remain ends the search, so a cut-off data chunk is
        // an error, not a shorter sound.
        if (at + 8 + size > bytes.size()) break;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            if (Get16(body) != 1 || Get16(body + 14) != 16) {
                error = file.string() + " is not 16-bit PCM";
                return false;
            }
            out.channels = Get16(body + 2);
            out.sampleRate = static_cast<int>(Get32(body + 4));
            haveFormat = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && haveFormat) {
            // An odd last byte is dropped. The samples stay interleaved as in the file.
            out.samples.resize(size / 2);
            for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = static_cast<int16_t>(Get16(body + 2 * i));
            return true;
        }
        // Chunks are padded to an even size: one of 5 bytes takes 8 + 5 + 1 = 14. Unknown chunks
        // are passed over this way, and so is data that comes before the format.
        at += 8 + size + (size & 1);
    }
    error = file.string() + " has no 16-bit PCM data";
    return false;
}

}  // namespace Quillway::Platform
