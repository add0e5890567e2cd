/*
 * Computes one layer sample by sample, from oscillator or noise through the optional filter and
 * the envelope, and adds it to a buffer that may already hold others. AddLayer does not test its
 * values, so CheckLayer has to have accepted the layer first. NoteRatio supplies the frequency
 * factor for a note. Phase, filter and noise state are local to a call, so each layer starts
 * afresh and equal arguments add equal samples; only the constant sine table is shared.
 */
#include "platform/audio/synth.h"

#include <cmath>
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
// time otherwise goes to the sine itself.
double SineOfPhase(double phase) {
    constexpr int kSize = 4096;
    // Built on first use. The extra entry repeats the start of the cycle, so table[i + 1] exists
    // for the last i; phase must be at least 0 and below 1.
    static const std::vector<double> table = [] {
        std::vector<double> t(kSize + 1);
        for (int i = 0; i <= kSize; ++i) t[i] = std::sin(2 * kPi * i / kSize);
        return t;
    }();
    const double x = phase * kSize;
    const int i = static_cast<int>(x);
    return table[i] + (table[i + 1] - table[i]) * (x - i);
}

// The finite test is for infinity, which would pass the comparison.
bool Positive(float v) { return std::isfinite(v) && v > 0; }
bool NotNegative(float v) { return std::isfinite(v) && v >= 0; }

}  // namespace

// Returns the first problem found, not all of them.
std::string CheckLayer(const SoundLayer& l) {
    if (WaveOf(l.wave) == Wave::Unknown)
        return "unknown wave '" + l.wave + "'; a layer is \"sine\", \"triangle\", \"square\", \"saw\" or \"noise\"";
    if (FilterOf(l.filter) == Filter::Unknown)
        return "unknown filter '" + l.filter + "'; a filter is \"none\", \"lowpass\", \"highpass\" or \"bandpass\"";
    if (!Positive(l.frequency) || !NotNegative(l.frequencyEnd)) return "frequencies are positive numbers of hertz";
    if (!Positive(l.cutoff) || !NotNegative(l.cutoffEnd) || !Positive(l.resonance))
        return "the filter's cutoffs and resonance are positive numbers";
    if (!NotNegative(l.start) || !NotNegative(l.attack) || !NotNegative(l.decay) || !NotNegative(l.hold) ||
        !NotNegative(l.release))
        return "start and envelope times are seconds, not negative";
    // Together with the limit on start, this bounds what a layer can make AddLayer compute: at
    // most 2,646,000 samples, beginning at most as many after the offset.
    if (!(l.Length() > 0) || l.Length() > 60) return "a layer lasts more than 0 and at most 60 seconds";
    if (l.start > 60) return "a layer starts at most 60 seconds into its sound";
    // A negative gain is allowed and inverts the layer, so it subtracts from the others.
    if (!std::isfinite(l.gain) || std::abs(l.gain) > 16 || !std::isfinite(l.sustain) || l.sustain < 0 || l.sustain > 1)
        return "gain is a number from -16 to 16 and sustain a level from 0 to 1";
    return {};
}

void AddLayer(const SoundLayer& l, float freqScale, uint32_t seed, std::vector<float>& out, size_t offset, bool wrap) {
    const Wave wave = WaveOf(l.wave);
    const Filter filter = FilterOf(l.filter);
    const double length = l.Length();
    const size_t count = static_cast<size_t>(std::ceil(length * kSampleRate));
    const size_t first = offset + static_cast<size_t>(std::llround(l.start * kSampleRate));
    // An empty buffer has nothing to wrap in, and the modulo below would divide by zero.
    if (wrap && out.empty()) return;
    // Only ever grows, so the tail of a longer layer added earlier is kept.
    if (!wrap && out.size() < first + count) out.resize(first + count, 0.0f);
    uint32_t noise = seed * 2654435761u + 0x9e3779b9u;
    // The generator below would stay at zero for ever if it started there.
    if (noise == 0) noise = 1;
    double phase = 0, ic1 = 0, ic2 = 0;
    const double k = 1.0 / l.resonance;
    // Without a sweep the step and the filter's coefficient stay; computed once.
    const double fixedStep = l.frequency * freqScale / kSampleRate;
    // The cutoff is capped at 19845 Hz because the tangent runs off to infinity at half the sample
    // rate. It is not scaled by freqScale, so all notes of an instrument share the same cutoff.
    const double fixedG = std::tan(kPi * std::min<double>(l.cutoff, 0.45 * kSampleRate) / kSampleRate);
    size_t at = wrap ? first % out.size() : first;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double f = t / length;
        double s = 0;
        if (wave == Wave::Noise) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Maps the nonzero 32-bit state to between -1 and 1.
            s = static_cast<double>(noise) / 2147483648.0 - 1.0;
        } else {
            switch (wave) {
                case Wave::Sine: s = SineOfPhase(phase); break;
                case Wave::Triangle: s = 4 * std::abs(phase - 0.5) - 1; break;
                case Wave::Square: s = phase < 0.5 ? 1 : -1; break;
                default: s = 2 * phase - 1; break;
            }
            // Adding up steps keeps the wave continuous while the frequency sweeps: from 440 to
            // 110 Hz it is 220 halfway. The floor then keeps phase below 1, as the sine table
            // needs.
            phase += l.frequencyEnd > 0 ? Sweep(l.frequency, l.frequencyEnd, f) * freqScale / kSampleRate : fixedStep;
            phase -= std::floor(phase);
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
            // ic1 and ic2 carry the filter's memory to the next sample, so samples must be
            // computed in order.
            ic1 = 2 * v1 - ic1;
            ic2 = 2 * v2 - ic2;
            s = filter == Filter::Lowpass ? v2 : filter == Filter::Bandpass ? v1 : s - k * v1 - v2;
        }
        // The envelope comes after the filter, so the filter's ringing fades with the layer. The
        // sum is not clipped here.
        const float v = static_cast<float>(s * Envelope(l, t) * l.gain);
        out[at] += v;
        // A layer longer than the buffer goes round more than once, adding onto itself.
        if (++at == out.size() && wrap) at = 0;
    }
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
