// The finished picture read back: into memory, or into PNG files for screenshots.
#include "platform/core/log.h"
#include "platform/render/png_writer.h"
#include "platform/render/renderer_impl.h"

namespace Quillway::Platform {

Color4 CapturedFrame::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    return Color4::FromBytes(p[0], p[1], p[2], p[3]);
}

CapturedFrame Renderer::Capture() {
    CapturedFrame frame;
    Capture(frame);
    return frame;
}

void Renderer::Capture(CapturedFrame& into) {
    if (!EnsureGpu()) {
        into = {};
        return;
    }
    DrawScene(engine_.ActiveScene());
    ReadBack(into);
}

void Renderer::ReadBack(CapturedFrame& frame) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->picture.Picture());
    frame.width = gpu_->picture.Width();
    frame.height = gpu_->picture.Height();
    frame.rgba.resize(static_cast<size_t>(frame.width) * frame.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    // GL reads bottom row first; image files store the top row first.
    const size_t row = static_cast<size_t>(frame.width) * 4;
    for (int y = 0; y < frame.height / 2; ++y) {
        auto top = frame.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row);
        auto bottom = frame.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(frame.height - 1 - y) * row);
        std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(row), bottom);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

bool Renderer::CaptureToPng(const std::filesystem::path& path) {
    CapturedFrame f = Capture();
    if (f.Empty()) return false;
    return WritePng(path, f);
}

void Renderer::RequestScreenshot(std::filesystem::path path) { pendingShots_.push_back(std::move(path)); }

bool Renderer::WritePng(const std::filesystem::path& path, const CapturedFrame& f) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::string why = path.string() + ": nothing was rendered";
    if (f.Empty() || !PngWriter::Write(path, f.width, f.height, f.rgba.data(), &why)) {
        Log::Error("Renderer: cannot write the screenshot " + why);
        return false;
    }
    return true;
}

}  // namespace Quillway::Platform
