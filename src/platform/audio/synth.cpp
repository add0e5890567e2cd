#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/audio/sound_recipe.h"

namespace Quillway::Platform::Synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Unknown is there for CheckLayer to refuse. AddLayer has no case for it: an unknown wave would
// sound as a saw and an unknown filter as a highpass.
enum class Wave { Sine, Triangle, Square, Saw, Noise, Unknown };
enum class Filter { None, Lowpass, Highpass, Bandpass, Unknown };

Wave WaveOf(const std::string& s) {
    if (s == "sine") return Wave::Sine;
    if (s == "triangle") return Wave::Triangle;
    if (s == "square") return Wave::Square;
    if (s == "saw") return Wave::Saw;
    if (s == "noise") return Wave::Noise;
    return Wave::Unknown;
}

Filter FilterOf(const std::string& s) {
    if (s == "none" || s.empty()) return Filter::None;
    if (s == "lowpass") return Filter::Lowpass;
    if (s == "highpass") return Filter::Highpass;
    if (s == "bandpass") return Filter::Bandpass;
    return Filter::Unknown;
}

// Level of the envelope t seconds into the layer; the falls are curved as a struck thing dies.
double Envelope(const SoundLayer& l, double t) {
    // t is made relative to the next stage after each test. A stage of zero length fails its test
    // and is skipped, so its division by zero is never reached.
    if (t < l.attack) return t / l.attack;
    t -= l.attack;
    if (t < l.decay) {
        double x = 1 - t / l.decay;
        // Halfway through the decay with sustain 0.5, x is 0.5 and the level is 0.5 + 0.5 * 0.25 =
        // 0.625, already below the straight line's 0.75.
        return l.sustain + (1 - l.sustain) * x * x;
    }
    t -= l.decay;
    if (t < l.hold) return l.sustain;
    t -= l.hold;
    if (t < l.release) {
        double x = 1 - t / l.release;
        return l.sustain * x * x;
    }
    return 0;
}

// Exponential sweep from a to b over the fraction f; none when b is 0.
double Sweep(double a, double b, double f) { return b > 0 ? a * std::pow(b / a, f) : a; }

// A sine read from a table (with linear steps between entries): most of a recipe's rendering
// time otherwise goes to the sine itself. Any phase outside [0, 1) (a NaN too) reads as 0, so
// no value can index outside the table.
double SineOfPhase(double phase) {
    constexpr int kSize = 4096;
    static const std::vector<double> table = [] {
        std::vector<double> t(kSize + 1);
        for (int i = 0; i <= kSize; ++i) t[i] = std::sin(2 * kPi * i / kSize);
        return t;
    }();
    if (!(phase >= 0 && phase < 1)) phase = 0;
    const double x = phase * kSize;
    const int i = std::min(static_cast<int>(x), kSize - 1);
    return table[i] + (table[i + 1] - table[i]) * (x - i);
}

// The phase one step on, kept in [0, 1): a step that is not finite (a frequency beyond any
// sound, times a high note) restarts the cycle instead of poisoning every later sample.
double Advance(double phase, double step) {
    phase += step;
    phase -= std::floor(phase);
    return phase >= 0 && phase < 1 ? phase : 0;
}

}  // namespace

std::string CheckLayer(const SoundLayer& l) {
    if (WaveOf(l.wave) == Wave::Unknown)
        return "unknown wave '" + l.wave + "'; a layer is \"sine\", \"triangle\", \"square\", \"saw\" or \"noise\"";
    if (FilterOf(l.filter) == Filter::Unknown)
        return "unknown filter '" + l.filter + "'; a filter is \"none\", \"lowpass\", \"highpass\" or \"bandpass\"";
    // Each number's own range is its field's domain (SoundLayer::Describe); this is their sum.
    if (!(l.Length() > 0) || l.Length() > 60) return "a layer lasts more than 0 and at most 60 seconds";
    return {};
}

size_t LayerSamples(const SoundLayer& l) { return static_cast<size_t>(std::ceil(l.Length() * kSampleRate)); }
size_t LayerFirst(const SoundLayer& l) { return static_cast<size_t>(std::llround(l.start * kSampleRate)); }

void AddLayer(const SoundLayer& l, float freqScale, uint32_t seed, std::span<float> out, size_t offset, bool wrap) {
    const Wave wave = WaveOf(l.wave);
    const Filter filter = FilterOf(l.filter);
    const double length = l.Length();
    const size_t first = offset + LayerFirst(l);
    if (out.empty() || (!wrap && first >= out.size())) return;
    const size_t count = wrap ? LayerSamples(l) : std::min(LayerSamples(l), out.size() - first);
    uint32_t noise = seed * 2654435761u + 0x9e3779b9u;
    if (noise == 0) noise = 1;
    const uint32_t firstNoise = noise;
    double phase = 0, ic1 = 0, ic2 = 0;
    const double k = 1.0 / l.resonance;
    // Without a sweep the step and the filter's coefficient stay; computed once.
    const double fixedStep = static_cast<double>(l.frequency) * freqScale / kSampleRate;
    const double fixedG = std::tan(kPi * std::min<double>(l.cutoff, 0.45 * kSampleRate) / kSampleRate);
    // The oscillator or noise, through the filter, i samples into the layer (before the envelope).
    auto next = [&](size_t i) {
        const double f = static_cast<double>(i) / kSampleRate / length;
        double s = 0;
        if (wave == Wave::Noise) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            s = static_cast<double>(noise) / 2147483648.0 - 1.0;
        } else {
            switch (wave) {
                case Wave::Sine: s = SineOfPhase(phase); break;
                case Wave::Triangle: s = 4 * std::abs(phase - 0.5) - 1; break;
                case Wave::Square: s = phase < 0.5 ? 1 : -1; break;
                default: s = 2 * phase - 1; break;
            }
            phase = Advance(phase, l.frequencyEnd > 0 ? Sweep(l.frequency, l.frequencyEnd, f) * freqScale / kSampleRate
                                                      : fixedStep);
        }
        if (filter != Filter::None) {
            // A state-variable filter in its trapezoidal form: stable at any swept cutoff.
            double g = l.cutoffEnd > 0
                           ? std::tan(kPi * std::min(Sweep(l.cutoff, l.cutoffEnd, f), 0.45 * kSampleRate) / kSampleRate)
                           : fixedG;
            double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
            double v3 = s - ic2;
            double v1 = a1 * ic1 + a2 * v3;
            double v2 = ic2 + a2 * ic1 + a3 * v3;
            ic1 = 2 * v1 - ic1;
            ic2 = 2 * v2 - ic2;
            s = filter == Filter::Lowpass ? v2 : filter == Filter::Bandpass ? v1 : s - k * v1 - v2;
        }
        return s;
    };
    // A layer that fills its loop has no start of its own: its filter begins in the state its
    // end leaves (one round is run first, unheard), or each round would start with the filter
    // settling from rest, a click at the seam. The oscillator and noise restart, so the filter
    // hears the same round again and ends it as it began.
    if (wrap && filter != Filter::None && count >= out.size()) {
        for (size_t i = 0; i < out.size(); ++i) next(i);
        phase = 0;
        noise = firstNoise;
    }
    size_t at = wrap ? first % out.size() : first;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double s = next(i);
        const float v = static_cast<float>(s * Envelope(l, t) * l.gain);
        out[at] += v;
        if (++at == out.size() && wrap) at = 0;
    }
}

std::string LoopSeam(std::span<const float> s) {
    if (s.size() < 8) return {};
    // The sound's own roughest step and bend between neighbouring samples, against those across
    // the seam (end to start): noise or a hard wave is rough everywhere and may be so there too.
    double step = 0, bend = 0;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        step = std::max(step, std::abs(static_cast<double>(s[i + 1]) - s[i]));
        bend = std::max(bend, std::abs(static_cast<double>(s[i + 1]) - 2.0 * s[i] + s[i - 1]));
    }
    const size_t n = s.size();
    const double seamStep = std::abs(static_cast<double>(s[0]) - s[n - 1]);
    const double seamBend = std::max(std::abs(static_cast<double>(s[0]) - 2.0 * s[n - 1] + s[n - 2]),
                                     std::abs(static_cast<double>(s[1]) - 2.0 * s[0] + s[n - 1]));
    constexpr double kTolerance = 1.5, kFloor = 1e-4;
    if (seamStep <= kTolerance * step + kFloor && seamBend <= kTolerance * bend + kFloor) return {};
    char text[400];
    std::snprintf(text, sizeof text,
                  "the loop's end does not meet its start (a step of %.3f and a bend of %.3f across the seam, "
                  "at most %.3f and %.3f elsewhere): it clicks every %.2f s; give it a length that holds whole "
                  "cycles of its layers",
                  seamStep, seamBend, step, bend, static_cast<double>(n) / kSampleRate);
    return text;
}

std::optional<float> NoteRatio(const std::string& note) {
    // Counted from C because the octave number changes there: B3 is directly below C4.
    static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return std::nullopt;
    int semitone = kSemitone[note[0] - 'A'];
    size_t i = 1;
    if (note[i] == '#')
        ++semitone, ++i;
    else if (note[i] == 'b')
        --semitone, ++i;
    // The length test refuses both a missing octave ("C#") and anything after a single digit
    // ("C10").
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '8') return std::nullopt;
    int octave = note[i] - '0';
    // "C4" gives 0 + 0 - 9 = -9 semitones, a ratio of about 0.595, or 261.6 Hz for a layer
    // authored at 440.
    int fromA4 = (octave - 4) * 12 + semitone - 9;
    return static_cast<float>(std::pow(2.0, fromA4 / 12.0));
}

}  // namespace Quillway::Platform::Synth
