// The renderer does on its own some work the GL would do for it (mipmap levels, encoding
// screenshots), because the GL's way costs the first frame a shader compilation. These tests hold the renderer's way to
// the GL's, pixel for pixel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include <epoxy/gl.h>
#include <stb_image.h>

#include "platform/content/texture.h"
#include "platform/render/gl_headless_context.h"
#include "platform/render/picture_targets.h"
#include "platform/render/png_writer.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "render_scene.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
using namespace Quillway::RenderTest;

namespace {

std::vector<uint8_t> Noise(size_t bytes, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(bytes);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

class GlEquivalence : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.MakeCurrent()) << gl.Error(); }
    GlHeadlessContext gl;
};

// Sides that halve exactly all the way down: even ones, and 3 and 1 at the end of a chain.
TEST_F(GlEquivalence, MipLevelsAreTheGlsOwn) {
    const int sizes[][2] = {{1024, 1024}, {48, 192}, {64, 64}, {2, 2}, {3, 3}, {12, 6}, {6, 1}, {1, 24}, {2, 4096}};
    unsigned seed = 1;
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto tex = Texture::FromPixels(w, h, Noise(static_cast<size_t>(w) * h * 4, seed++));
        const auto* mine = tex->MipLevels();
        ASSERT_NE(mine, nullptr);
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex->Pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        int lw = w, lh = h;
        ASSERT_FALSE(mine->empty());
        for (size_t level = 1; level <= mine->size(); ++level) {
            lw = std::max(1, lw / 2);
            lh = std::max(1, lh / 2);
            std::vector<uint8_t> gl(static_cast<size_t>(lw) * lh * 4);
            glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA, GL_UNSIGNED_BYTE, gl.data());
            ASSERT_EQ((*mine)[level - 1], gl) << "level " << level;
        }
        EXPECT_EQ(lw * lh, 1) << "the chain ends at 1x1";
        glDeleteTextures(1, &id);
    }
}

TEST_F(GlEquivalence, MipLevelsAreLeftToTheGlWhenAHalvingIsNotExactAndFollowNewPixels) {
    for (auto [w, h] : {std::pair{5, 4}, {4, 5}, {40, 40}, {7, 1}}) {
        auto odd = Texture::FromPixels(w, h, Noise(static_cast<size_t>(w) * h * 4, 9));
        EXPECT_EQ(odd->MipLevels(), nullptr) << w << "x" << h;
    }
    auto tex = Texture::SolidColor({1, 0, 0, 1}, 4);
    ASSERT_NE(tex->MipLevels(), nullptr);
    EXPECT_EQ(tex->MipLevels()->back(), (std::vector<uint8_t>{255, 0, 0, 255}));
    tex->SetPixels(2, 2, std::vector<uint8_t>(16, 10));
    ASSERT_EQ(tex->MipLevels()->size(), 1u);
    EXPECT_EQ(tex->MipLevels()->back(), (std::vector<uint8_t>{10, 10, 10, 10}));
}

// The edge filter runs in two passes (the flat pixels copied and marked, the filter shading only
// the rest): a stair-stepped edge must come out smoothed and every flat pixel as it was, also
// where a faint step stays below the filter's contrast threshold.
TEST_F(GlEquivalence, EdgeFilterSmoothsStairsAndCopiesFlatPixels) {
    const int w = 64, h = 48;
    PictureTargets targets;
    std::string error;
    ASSERT_TRUE(targets.Ensure(w, h, 1, true, error)) << error;
    // Dark below a stair of slope 1:2, light above; a faint square in the dark (4 levels up).
    std::vector<uint8_t> source(static_cast<size_t>(w) * h, 50);
    glBindFramebuffer(GL_FRAMEBUFFER, targets.SceneTarget());
    glViewport(0, 0, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, h);
    glClearColor(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto fill = [&](int x0, int y0, int cw, int ch, uint8_t level) {
        glScissor(x0, y0, cw, ch);
        glClearColor(level / 255.0f, level / 255.0f, level / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int y = y0; y < y0 + ch; ++y)
            for (int x = x0; x < x0 + cw; ++x) source[static_cast<size_t>(y) * w + x] = level;
    };
    for (int x = 0; x < w; ++x) fill(x, 8 + x / 2, 1, h - 8 - x / 2, 220);
    fill(2, 0, 6, 5, 54);
    glDisable(GL_SCISSOR_TEST);
    targets.Finish();
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());

    auto at = [&](int x, int y) {
        return source[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
    };
    int smoothed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t around[5] = {at(x, y), at(x - 1, y - 1), at(x + 1, y - 1), at(x - 1, y + 1),
                                       at(x + 1, y + 1)};
            const uint8_t lo = *std::min_element(around, around + 5), hi = *std::max_element(around, around + 5);
            const uint8_t got = out[(static_cast<size_t>(y) * w + x) * 4];
            if (hi - lo < 30) {
                ASSERT_EQ(got, at(x, y)) << "flat pixel " << x << ", " << y;
            } else {
                EXPECT_GE(got, lo) << x << ", " << y;
                EXPECT_LE(got, hi) << x << ", " << y;
                smoothed += got != at(x, y);
            }
        }
    EXPECT_GT(smoothed, w / 2);
}

TEST(PngWriter, FileReadsBackToTheSamePixels) {
    // An odd width, noise (rows unlike each other) and flat runs (rows like the one above).
    const int w = 37, h = 23;
    std::vector<uint8_t> px = Noise(static_cast<size_t>(w) * h * 4, 3);
    for (int y = 10; y < h; ++y)
        for (int x = 0; x < w * 4; ++x) px[static_cast<size_t>(y) * w * 4 + x] = static_cast<uint8_t>(x);
    const auto path = std::filesystem::temp_directory_path() / ("qw-png-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(PngWriter::Write(path, w, h, px.data()));
    int rw = 0, rh = 0, n = 0;
    unsigned char* back = stbi_load(path.c_str(), &rw, &rh, &n, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_EQ(std::vector<uint8_t>(back, back + px.size()), px);
    stbi_image_free(back);
    std::filesystem::remove(path);
    EXPECT_FALSE(PngWriter::Write(std::filesystem::temp_directory_path() / "qw-no-such-folder" / "x" / "y.png", w, h,
                                  px.data()));
    // The encoder's own file output took a device and dropped the picture with success.
    std::string why;
    EXPECT_FALSE(PngWriter::Write("/dev/full", w, h, px.data(), &why));
    EXPECT_EQ(why, "/dev/full: is a character device, not a regular file");
}

// A scene with text, so that the fonts' atlases made by the worker are drawn too.
struct TextScene {
    Testing::TestEngine t;
    Scene& scene = t.NewScene();
    BasicScene basic{scene};
    TextScene() {
        auto& root = scene.CreateObject("Canvas");
        root.AddComponent<Canvas>();
        auto& label = scene.CreateObject("Label", &root.GetTransform());
        label.AddComponent<Widget>().Place({0, 0}, {20, 20}, {400, 100});
        auto& text = label.AddComponent<Text>();
        text.text = "Level 12";
        text.fontSize = 40;
        text.bold = true;
    }
    Renderer& renderer() { return t.engine().Service<Renderer>(); }
};

TEST(RendererPrepare, FirstFrameAfterPreparingIsTheSameAsWithout) {
    CapturedFrame plain;
    {
        TextScene s;
        plain = s.renderer().Capture();
        ASSERT_FALSE(plain.Empty()) << s.renderer().LastError();
    }
    TextScene s;
    s.renderer().Prepare();
    s.renderer().Prepare();  // a second call while the first works changes nothing
    CapturedFrame prepared = s.renderer().Capture();
    EXPECT_EQ(prepared.width, plain.width);
    EXPECT_EQ(prepared.rgba, plain.rgba);
    EXPECT_EQ(s.renderer().FramesRendered(), 1);
}

TEST(RendererPrepare, EngineMayEndBeforeItsFirstFrame) {
    TextScene s;
    s.renderer().Prepare();
}

}  // namespace
