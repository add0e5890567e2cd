/*
 * Holds RGBA images in memory, four bytes a pixel, and makes them from raw bytes, one colour or an
 * image file. The ways of making a texture all end in SetPixels, which alone checks the sides and
 * the byte count, so a texture that was handed out has pixels matching its size. The factories
 * return null on refusal, and LoadFile also gives a reason in its error text for an unreadable,
 * oversized or undecodable file. A constant's initialiser registers the loader for ".png" with the
 * content database.
 */
#include "platform/render/texture.h"

#include <stb_image.h>

#include "platform/content/content_database.h"

namespace Quillway::Platform {

namespace {
// Textures bigger than this are refused rather than risking an allocation of gigabytes.
constexpr int kMaxSide = 8192;

// The value itself means nothing; the constant exists so that its initialiser runs the
// registration during static initialisation.
const bool kPngLoader = [] {
    ContentDatabase::RegisterFileLoader(".png", [](const std::filesystem::path& file, std::string& error) -> std::unique_ptr<Asset> {
        return Texture::LoadFile(file, error);
    });
    return true;
}();
}  // namespace

Color4 Texture::PixelAt(int x, int y) const {
    // Outside the image the answer is transparent black, so callers may probe past the edges.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Rows lie one after another: with a width of 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 =
    // 36.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color4::FromBytes(p[0], p[1], p[2], p[3]);
}

bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    // Both checks come before any member changes, so a refused call leaves the old image and
    // version in place. A 2x2 image must bring exactly 16 bytes.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (rgba.size() != static_cast<size_t>(width) * height * 4) return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    // The number grows with each accepted image, so code that remembers it can tell that the
    // pixels changed.
    ++version_;
    return true;
}

std::unique_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
    auto t = std::make_unique<Texture>();
    if (!t->SetPixels(width, height, std::move(rgba))) return nullptr;
    return t;
}

std::unique_ptr<Texture> Texture::SolidColor(Color4 c, int size) {
    // Clamps first, because converting an out-of-range float to a byte is undefined, then rounds
    // to nearest: 0.5 gives 127.5 + 0.5 = 128.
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
    // Reads only the image's header, so the size limit below is applied before memory for the
    // decoded pixels is taken.
    if (!stbi_info(file.c_str(), &w, &h, &channels)) {
        error = std::string("not a readable image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = "image is " + std::to_string(w) + "x" + std::to_string(h) + "; textures are at most " +
                std::to_string(kMaxSide) + " pixels on a side";
        return nullptr;
    }
    // The final 4 asks for RGBA whatever the file holds; `channels` still receives the file's own
    // count, so it must not be used to size the buffer.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = std::string("cannot decode image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
        return nullptr;
    }
    // The decoder owns its buffer, so the bytes are copied into a vector before stbi_image_free
    // releases it.
    std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return FromPixels(w, h, std::move(px));
}

}  // namespace Quillway::Platform
