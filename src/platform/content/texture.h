#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/asset.h"
#include "platform/math/color4.h"

namespace Quillway::Platform {

// An image in RGBA8, rows from the top. Content textures are PNG files under content/ (referenced
// as {"asset": "textures/Name.png"}) and live for the process; code may build its own. The
// renderer uploads a texture on first use and again whenever its version changes.
class Texture : public Asset {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    Color4 PixelAt(int x, int y) const;  // (0, 0) is the top-left pixel
    unsigned Version() const { return version_; }

    // Replaces the pixels (width * height * 4 bytes); false, unchanged, when the sizes disagree.
    bool SetPixels(int width, int height, std::vector<uint8_t> rgba);

    // Nearest-neighbour sampling keeps pixel art crisp; the default is smooth.
    bool filterNearest = false;

    // The smaller levels of the mipmap, each half the one above down to 1x1, made once per version.
    // Null when some level is not an exact halving (a side that is odd and above 3); the renderer
    // then leaves them to the GL.
    const std::vector<std::vector<uint8_t>>* MipLevels() const;

    static std::unique_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba);
    static std::unique_ptr<Texture> SolidColor(Color4 color, int size = 4);
    // Reads a PNG (or any format stb_image knows); nullptr and the reason on failure.
    static std::unique_ptr<Texture> LoadFile(const std::filesystem::path& file, std::string& error);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    unsigned version_ = 0;
    mutable std::vector<std::vector<uint8_t>> mips_;
    mutable unsigned mipsVersion_ = 0;  // version_ the levels were made from; 0 = none yet
};

}  // namespace Quillway::Platform
