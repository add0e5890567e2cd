#pragma once
#include <cstdint>

namespace Quillway::Platform {

// The game's uniform random source (a 64-bit permuted congruential generator). Seeded, so a run
// with the same seed and input repeats exactly.
class Random {
public:
    static void Seed(uint64_t seed);
    // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // [0, 1]
    static uint32_t Next();
};

}  // namespace Quillway::Platform
