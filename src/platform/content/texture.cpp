#include "platform/content/texture.h"

#include <algorithm>

#include <stb_image.h>

#include "platform/content/content_database.h"

namespace Quillway::Platform {

namespace {
// Textures bigger than this are refused rather than risking an allocation of gigabytes.
constexpr int kMaxSide = 8192;

const bool kPngLoader = [] {
    ContentDatabase::RegisterFileLoader(
        ".png", [](const std::filesystem::path& file, std::string& error) -> std::unique_ptr<Asset> {
            return Texture::LoadFile(file, error);
        });
    return true;
}();
// Where destination texel i of a halved side samples the side above (s texels): two texels and the
// weight of the second in 256ths. Sampling at the centre of the destination texel is exact for
// an even side (halfway between two texels), a side of 3 (its middle texel) and a side of 1.
struct Tap {
    int a, b, weight;
};
bool HalvesExactly(int s) { return s % 2 == 0 || s <= 3; }
Tap TapOf(int i, int s) {
    if (s == 1) return {0, 0, 0};
    if (s == 3) return {1, 1, 0};
    return {2 * i, 2 * i + 1, 128};
}

// The next level of the mipmap with the arithmetic of the software rasteriser's bilinear filter
// (8-bit weights, rounded, across then down), so that its own generation and this one agree to
// the bit and a frame looks the same whichever made the levels.
std::vector<uint8_t> Halve(const std::vector<uint8_t>& src, int sw, int sh, int dw, int dh) {
    auto lerp = [](int p, int q, int w) { return p + (((q - p) * w + 128) >> 8); };
    std::vector<uint8_t> dst(static_cast<size_t>(dw) * dh * 4);
    for (int y = 0; y < dh; ++y) {
        const Tap ty = TapOf(y, sh);
        const uint8_t* rowA = &src[static_cast<size_t>(ty.a) * sw * 4];
        const uint8_t* rowB = &src[static_cast<size_t>(ty.b) * sw * 4];
        uint8_t* out = &dst[static_cast<size_t>(y) * dw * 4];
        for (int x = 0; x < dw; ++x) {
            const Tap tx = TapOf(x, sw);
            for (int c = 0; c < 4; ++c) {
                int top = lerp(rowA[tx.a * 4 + c], rowA[tx.b * 4 + c], tx.weight);
                int bottom = lerp(rowB[tx.a * 4 + c], rowB[tx.b * 4 + c], tx.weight);
                out[x * 4 + c] = static_cast<uint8_t>(lerp(top, bottom, ty.weight));
            }
        }
    }
    return dst;
}
}  // namespace

const std::vector<std::vector<uint8_t>>* Texture::MipLevels() const {
    if (mipsVersion_ == version_ && version_ != 0) return &mips_;
    for (int w = width_, h = height_; w > 1 || h > 1; w = std::max(1, w / 2), h = std::max(1, h / 2))
        if (!HalvesExactly(w) || !HalvesExactly(h)) return nullptr;
    mips_.clear();
    for (int w = width_, h = height_; w > 1 || h > 1;) {
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        mips_.push_back(Halve(mips_.empty() ? pixels_ : mips_.back(), w, h, nw, nh));
        w = nw;
        h = nh;
    }
    mipsVersion_ = version_;
    return &mips_;
}

Color4 Texture::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color4::FromBytes(p[0], p[1], p[2], p[3]);
}

bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (rgba.size() != static_cast<size_t>(width) * height * 4) return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    ++version_;
    return true;
}

std::unique_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
    auto t = std::make_unique<Texture>();
    if (!t->SetPixels(width, height, std::move(rgba))) return nullptr;
    return t;
}

std::unique_ptr<Texture> Texture::SolidColor(Color4 c, int size) {
    auto byte = [](float v) { return static_cast<uint8_t>(v <= 0 ? 0 : (v >= 1 ? 255 : v * 255.0f + 0.5f)); };
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = byte(c.r);
        px[i + 1] = byte(c.g);
        px[i + 2] = byte(c.b);
        px[i + 3] = byte(c.a);
    }
    return FromPixels(size, size, std::move(px));
}

std::unique_ptr<Texture> Texture::LoadFile(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(file.c_str(), &w, &h, &channels)) {
        error =
            std::string("not a readable image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = "image is " + std::to_string(w) + "x" + std::to_string(h) + "; textures are at most " +
                std::to_string(kMaxSide) + " pixels on a side";
        return nullptr;
    }
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error =
            std::string("cannot decode image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
        return nullptr;
    }
    std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return FromPixels(w, h, std::move(px));
}

}  // namespace Quillway::Platform
