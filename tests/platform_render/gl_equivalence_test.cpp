// The renderer does on its own some work the GL would do for it (mipmap levels, encoding
// screenshots), because the GL's way costs the first frame a shader compilation. These tests hold the renderer's way to
// the GL's, pixel for pixel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include <epoxy/gl.h>
#include <stb_image.h>

#include "platform/content/texture.h"
#include "platform/render/gl_headless_context.h"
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
