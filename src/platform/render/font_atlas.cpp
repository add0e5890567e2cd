#include "platform/render/font_atlas.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "platform/core/log.h"

namespace Quillway::Platform {

namespace {
constexpr unsigned kFirst = 32, kLast = 255;  // Latin-1: enough for the game's texts
constexpr int kAtlasSide = 1024;              // width; the height is this or half of it
constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Next code point of a UTF-8 string; malformed bytes read as '?'.
unsigned NextCodepoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) return '?';
    unsigned cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}
}  // namespace

const FontAtlas& FontAtlas::Bake(bool bold) {
    // Apart, so that the two faces can bake on two threads at once.
    if (bold) {
        static const FontAtlas boldFace(kBold);
        return boldFace;
    }
    static const FontAtlas regular(kRegular);
    return regular;
}

const FontAtlas& FontAtlas::Get(bool bold) {
    const FontAtlas& face = Bake(bold);
    if (!face.problem_.empty() && !face.reported_) {
        face.reported_ = true;
        Log::Warning(face.problem_);
    }
    return face;
}

FontAtlas::FontAtlas(const char* file) {
    texture_ = Texture::SolidColor({1, 1, 1, 0}, 1);
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (ttf.empty()) {
        problem_ = std::string("Font not found: ") + file + " (install fonts-dejavu-core); texts are not drawn";
        return;
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        problem_ = std::string("Font unreadable: ") + file + "; texts are not drawn";
        return;
    }
    // The glyphs fill less than half of the square: a half-height atlas holds them at the same
    // places (the packer fills from the top) with half the pixels to make, filter and upload, and
    // samples the same, its texture coordinates being exactly twice as tall.
    std::vector<unsigned char> coverage;
    std::vector<stbtt_packedchar> packed(kLast - kFirst + 1);
    int height = 0;
    for (int h : {kAtlasSide / 2, kAtlasSide}) {
        coverage.assign(static_cast<size_t>(kAtlasSide) * h, 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, coverage.data(), kAtlasSide, h, 0, 1, nullptr)) {
            problem_ = std::string("Font atlas cannot be made for ") + file + "; texts are not drawn";
            return;
        }
        stbtt_PackSetOversampling(&pc, 2, 1);
        int ok = stbtt_PackFontRange(&pc, ttf.data(), 0, bakedSize_, static_cast<int>(kFirst),
                                     static_cast<int>(packed.size()), packed.data());
        stbtt_PackEnd(&pc);
        if (ok) {
            height = h;
            break;
        }
    }
    if (height == 0) {
        problem_ = std::string("Font atlas too small for ") + file;
        return;
    }
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    float scale = stbtt_ScaleForPixelHeight(&info, bakedSize_) / bakedSize_;
    ascent_ = static_cast<float>(asc) * scale;
    descent_ = static_cast<float>(desc) * scale;
    lineHeight_ = static_cast<float>(asc - desc + gap) * scale;

    glyphs_.resize(packed.size());
    for (size_t i = 0; i < packed.size(); ++i) {
        float x = 0, y = 0;
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(packed.data(), kAtlasSide, height, static_cast<int>(i), &x, &y, &q, 0);
        glyphs_[i] = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, x};
    }
    std::vector<uint8_t> rgba(coverage.size() * 4, 255);
    for (size_t i = 0; i < coverage.size(); ++i) rgba[i * 4 + 3] = coverage[i];
    texture_ = Texture::FromPixels(kAtlasSide, height, std::move(rgba));
    texture_->MipLevels();  // made here, where the bake may run on a worker, not at upload
    loaded_ = true;
}

const FontAtlas::Glyph* FontAtlas::Find(unsigned cp) const {
    if (!loaded_) return nullptr;
    if (cp < kFirst || cp > kLast) cp = '?';
    return &glyphs_[cp - kFirst];
}

float FontAtlas::LineWidth(std::string_view s, float pixelSize) const {
    float w = 0;
    for (size_t i = 0; i < s.size();)
        if (const Glyph* g = Find(NextCodepoint(s, i))) w += g->advance;
    return w * pixelSize / bakedSize_;
}

void FontAtlas::LayoutLine(std::string_view s, float pixelSize, Vec2 origin, std::vector<GlyphQuad>& out) const {
    float k = pixelSize / bakedSize_;
    float pen = origin.x;
    for (size_t i = 0; i < s.size();) {
        const Glyph* g = Find(NextCodepoint(s, i));
        if (!g) continue;
        if (g->x1 > g->x0)
            out.push_back({{{pen + g->x0 * k, origin.y - g->y1 * k}, {pen + g->x1 * k, origin.y - g->y0 * k}},
                           {g->u0, g->v0},
                           {g->u1, g->v1}});
        pen += g->advance * k;
    }
}

namespace {
// Greedy word wrap of one hard line: as many words as fit on each line; a word wider than the box
// stands alone (the size then shrinks).
template <class Measure>
void Wrap(std::string_view line, float width, const Measure& measure, std::vector<std::string_view>& out) {
    for (size_t start = 0;;) {
        while (start < line.size() && line[start] == ' ') ++start;
        if (start >= line.size()) return;
        size_t end = std::min(line.find(' ', start), line.size());
        while (end < line.size()) {
            size_t next = std::min(line.find(' ', end + 1), line.size());
            if (measure(line.substr(start, next - start)) > width) break;
            end = next;
        }
        out.push_back(line.substr(start, end - start));
        start = end;
    }
}
}  // namespace

bool FontAtlas::Fits(const std::vector<std::string_view>& lines, float width, float height, float pixelSize) const {
    if (LineHeight(pixelSize) * static_cast<float>(lines.size()) > height * 1.0001f) return false;
    for (std::string_view l : lines)
        if (LineWidth(l, pixelSize) > width * 1.0001f) return false;
    return true;
}

float FontAtlas::Fit(std::string_view text, float width, float height, float pixelSize,
                     std::vector<std::string_view>& lines) const {
    height = std::max(height, LineHeight(pixelSize));
    float size = pixelSize;
    while (true) {
        lines.clear();
        auto measure = [&](std::string_view s) { return LineWidth(s, size); };
        for (size_t start = 0;;) {
            size_t nl = text.find('\n', start);
            std::string_view line =
                text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            if (measure(line) <= width)
                lines.push_back(line);
            else
                Wrap(line, width, measure, lines);
            if (nl == std::string_view::npos) break;
            start = nl + 1;
        }
        // Ten steps of about 7 % reach the smallest size.
        if (Fits(lines, width, height, size) || size <= pixelSize * kMinFitScale) return size;
        size = std::max(pixelSize * kMinFitScale, size * 0.93f);
    }
}

}  // namespace Quillway::Platform
