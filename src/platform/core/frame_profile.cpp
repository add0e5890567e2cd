/*
 * Times the phases of each frame and keeps finished frames in a ring, from which medians and
 * percentiles are computed on request. BeginFrameSlow sets both time marks, each MarkSlow charges
 * the time since the previous mark to the phase it names, and EndFrameSlow adds the whole-frame
 * time and commits the row. Marks and ends outside an open frame are ignored. The buffers are
 * shared and have no lock, so recording and reading must not overlap across threads.
 */
#include "platform/core/frame_profile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Quillway::Platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kColumns = FrameProfile::kPhaseCount + 1;  // the phases, then the whole frame

// Nanoseconds per phase of each kept frame; 32 bits hold a phase of up to 4 s.
std::array<std::array<uint32_t, kColumns>, FrameProfile::kCapacity> ring;
// Sums in 64 bits because a phase marked several times in one frame accumulates; narrowing waits
// until the commit.
std::array<uint64_t, kColumns> current;
Clock::time_point frameStart;
Clock::time_point last;

constexpr const char* kNames[] = {"scene load",        "input",
                                  "first-frame steps", "physics hooks",
                                  "physics step",      "contact reports",
                                  "per-frame steps",   "frame tasks",
                                  "animation",         "after-update steps",
                                  "draw: collect",     "draw: shadow",
                                  "draw: opaque",      "draw: lines",
                                  "draw: transparent", "draw: sprites, particles",
                                  "draw: overlay",     "draw: resolve, show",
                                  "end of frame"};
static_assert(std::size(kNames) == FrameProfile::kPhaseCount);

// Saturates instead of wrapping, so a very long stall still ranks as the largest value.
uint32_t Clamp(uint64_t ns) { return static_cast<uint32_t>(std::min<uint64_t>(ns, UINT32_MAX)); }

}  // namespace

void FrameProfile::Enable(bool on) {
    enabled_ = on;
    // Abandons an open frame, so one interrupted by a switch is not committed.
    inFrame_ = false;
}

void FrameProfile::Reset() {
    // The old rows stay in the ring, but with a count of zero the readers no longer reach them.
    recorded_ = 0;
    inFrame_ = false;
}

void FrameProfile::BeginFrameSlow() {
    current.fill(0);
    frameStart = last = Clock::now();
    inFrame_ = true;
}

void FrameProfile::MarkSlow(FramePhase phase) {
    if (!inFrame_) return;  // switched on in the middle of a frame
    auto now = Clock::now();
    current[static_cast<int>(phase)] +=
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count());
    last = now;
}

void FrameProfile::EndFrameSlow() {
    if (!inFrame_) return;
    auto now = Clock::now();
    // Time after the last mark counts here but in no phase, so the phases can add up to less than
    // this.
    current[kPhaseCount] =
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - frameStart).count());
    auto& row = ring[static_cast<size_t>(recorded_ % kCapacity)];
    for (int i = 0; i < kColumns; ++i) row[i] = Clamp(current[i]);
    ++recorded_;
    inFrame_ = false;
}

int FrameProfile::Frames() { return static_cast<int>(std::min<long long>(recorded_, kCapacity)); }

const char* FrameProfile::PhaseName(FramePhase phase) {
    int i = static_cast<int>(phase);
    return i < kPhaseCount ? kNames[i] : "whole frame";
}

double FrameProfile::Recent(int framesAgo, FramePhase phase) {
    if (framesAgo < 0 || framesAgo >= Frames()) return 0;
    // The newest row is at recorded_ - 1: after 5 frames, framesAgo 1 reads slot 3 modulo the
    // capacity.
    const auto& row = ring[static_cast<size_t>((recorded_ - 1 - framesAgo) % kCapacity)];
    return row[static_cast<size_t>(std::min(static_cast<int>(phase), kPhaseCount))] / 1000.0;
}

double FrameProfile::Percentile(FramePhase phase, double q) {
    const int n = Frames();
    if (n == 0) return 0;
    const int column = std::min(static_cast<int>(phase), kPhaseCount);
    std::vector<uint32_t> values(static_cast<size_t>(n));
    // Filled slots are always the first n, and rank ignores age, so the wrap position does not
    // matter.
    for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = ring[static_cast<size_t>(i)][column];
    q = std::clamp(q, 0.0, 1.0);
    // Nearest rank: the smallest value with at least q of the frames at or below it.
    auto rank = static_cast<size_t>(std::max(1.0, std::ceil(q * n))) - 1;
    // With 10 frames, q = 0.99 gives ceil(9.9) - 1 = 9, the largest value; q = 0 gives index 0.
    rank = std::min(rank, values.size() - 1);
    std::nth_element(values.begin(), values.begin() + static_cast<long>(rank), values.end());
    return values[rank] / 1000.0;
}

std::string FrameProfile::Table(const std::string& title) {
    char line[160];
    std::string out = title;
    std::snprintf(line, sizeof line, " (%d frames%s)\n", Frames(), recorded_ > kCapacity ? ", the latest" : "");
    out += line;
    std::snprintf(line, sizeof line, "  %-24s %12s %12s\n", "phase", "median us", "p99 us");
    out += line;
    // Runs one past the last phase on purpose: that index selects the whole-frame column and its
    // name.
    for (int i = 0; i <= kPhaseCount; ++i) {
        auto phase = static_cast<FramePhase>(i);
        std::snprintf(line, sizeof line, "  %-24s %12.1f %12.1f\n", PhaseName(phase), Percentile(phase, 0.5),
                      Percentile(phase, 0.99));
        out += line;
    }
    return out;
}

}  // namespace Quillway::Platform
