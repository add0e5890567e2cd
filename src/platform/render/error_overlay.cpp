/*
 * Wraps the message first, because the number of lines sets the panel's height, then fills the
 * panel and draws the lines over it. Here y grows upward, so the lines step down from the screen's
 * top edge.
 */
#include "platform/render/error_overlay.h"

#include <string>
#include <vector>

namespace Quillway::Platform {

namespace {

constexpr float kTextPixels = 15;
constexpr float kMargin = 12;
constexpr size_t kMaxLines = 24;

// Lines of at most `width` characters, broken at the last space that fits, else cut.
std::vector<std::string> Wrap(std::string_view text, size_t width) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (out.size() < kMaxLines) {
        size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        while (line.size() > width && out.size() < kMaxLines) {
            // The search includes index `width`, so a space right after a full line counts. One in
            // the first half is ignored: at width 20, a last space at 9 gives a cut at 20.
            size_t cut = line.rfind(' ', width);
            if (cut == std::string_view::npos || cut < width / 2) cut = width;
            out.emplace_back(line.substr(0, cut));
            // Drops only the space broken at; a cut inside a word loses no character.
            line = line.substr(cut < line.size() && line[cut] == ' ' ? cut + 1 : cut);
        }
        out.emplace_back(line);
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return out;
}

}  // namespace

void DrawErrorOverlay(OverlayPainter& painter, std::string_view text, int screenWidth, int screenHeight) {
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    // Takes a character as 0.55 of the text size: a 1280 pixel screen gives 1256 / 8.25, so 152.
    const auto charsPerLine = static_cast<size_t>((w - 2 * kMargin) / (kTextPixels * 0.55f));
    std::vector<std::string> lines = Wrap(text, charsPerLine < 20 ? 20 : charsPerLine);
    const float lineHeight = kTextPixels * 1.3f;
    const float panelHeight = 2 * kMargin + lineHeight * static_cast<float>(lines.size());
    painter.FillRect({{0, h - panelHeight}, {w, h}}, {0.35f, 0.02f, 0.02f, 0.88f});
    float top = h - kMargin;
    for (const std::string& line : lines) {
        painter.DrawText(line, {{kMargin, top - lineHeight}, {w - kMargin, top}}, kTextPixels, {1, 1, 1, 1}, false, 0,
                         0.5f);
        top -= lineHeight;
    }
}

}  // namespace Quillway::Platform
