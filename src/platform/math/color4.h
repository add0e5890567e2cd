#pragma once

namespace Quillway {

// An RGBA colour of four floats in 0..1.
struct Color4 {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4() = default;
    constexpr Color4(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color4 FromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    constexpr bool operator==(const Color4&) const = default;
};

}  // namespace Quillway
