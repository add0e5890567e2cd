#pragma once
#include <cstdint>
#include <span>

namespace Quillway {

// A 32-bit mask of physics layers: bit n stands for layer n.
struct LayerBits {
    uint32_t value = 0;
    constexpr LayerBits() = default;
    constexpr explicit LayerBits(uint32_t v) : value(v) {}
    static constexpr LayerBits All() { return LayerBits(0xffffffffu); }
    static constexpr LayerBits Of(int layer) { return LayerBits(1u << (layer & 31)); }
    constexpr bool Contains(int layer) const { return (value >> (layer & 31)) & 1u; }
    constexpr void Set(int layer) { value |= 1u << (layer & 31); }
    constexpr void Clear(int layer) { value &= ~(1u << (layer & 31)); }
    constexpr bool operator==(const LayerBits&) const = default;

    // A record's layer list becomes a mask by setting bit (n AND 31) for each listed n.
    static constexpr LayerBits FromList(std::span<const int> layers) {
        LayerBits bits;
        for (int n : layers) bits.Set(n);
        return bits;
    }
};

}  // namespace Quillway
