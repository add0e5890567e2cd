// The renderer does on its own some work the GL would do for it (mipmap levels, resolving the
// multisampled picture, encoding screenshots), because the GL's way costs the first frame a
// shader compilation. These tests hold the renderer's way to the GL's, pixel for pixel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <vector>

#include <epoxy/gl.h>
#include <stb_image.h>

#include "platform/content/texture.h"
#include "platform/render/gl_headless_context.h"
#include "platform/render/gl_program.h"
#include "platform/render/png_writer.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_shaders.h"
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
    void SetUp() override { ASSERT_TRUE(GlHeadlessContext::MakeCurrent()) << GlHeadlessContext::Error(); }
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

// Random overlapping triangles, half transparent, give edges with every mix of samples.
TEST_F(GlEquivalence, ResolvingProgramGivesTheBlitsPixels) {
    const int w = 96, h = 64, samples = 4;
    GLuint msColor = 0, msFbo = 0, color = 0, fbo = 0, vao = 0, vbo = 0;
    glGenTextures(1, &msColor);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, msColor);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, w, h, GL_TRUE);
    glGenFramebuffers(1, &msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, msColor, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);

    // Overlay vertices: position in pixels, uv, colour; drawn untextured through a white texel.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(0, w), y(0, h), unit(0, 1);
    std::vector<float> v;
    for (int t = 0; t < 300; ++t) {
        float c[4] = {unit(rng), unit(rng), unit(rng), unit(rng)};
        for (int k = 0; k < 3; ++k) v.insert(v.end(), {x(rng), y(rng), 0, 0, c[0], c[1], c[2], c[3]});
    }
    GlProgram draw, resolve;
    std::string why;
    ASSERT_TRUE(draw.Build(Shaders::kOverlayVertex, Shaders::kOverlayFragment, why)) << why;
    ASSERT_TRUE(resolve.Build(Shaders::kResolveVertex, Shaders::kResolveFragment, why)) << why;
    auto white = Texture::SolidColor({1, 1, 1, 1}, 1);
    GLuint whiteId = 0;
    glGenTextures(1, &whiteId);
    glBindTexture(GL_TEXTURE_2D, whiteId);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white->Pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));

    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draw.Use();
    draw.Set("uScreen", static_cast<float>(w), static_cast<float>(h));
    draw.Set("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 8));
    glDisable(GL_BLEND);

    auto read = [&] {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    const std::vector<uint8_t> blit = read();

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    resolve.Use();
    resolve.Set("uPicture", 0);
    resolve.Set("uSamples", samples);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, msColor);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    const std::vector<uint8_t> ours = read();

    std::set<uint32_t> distinct;
    for (size_t i = 0; i < blit.size(); i += 4)
        distinct.insert(blit[i] | blit[i + 1] << 8 | blit[i + 2] << 16 | static_cast<uint32_t>(blit[i + 3]) << 24);
    EXPECT_GT(distinct.size(), 1000u) << "the picture has many mixed edge pixels";
    EXPECT_EQ(ours, blit);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    for (GLuint* t : {&msColor, &color, &whiteId}) glDeleteTextures(1, t);
    for (GLuint* f : {&msFbo, &fbo}) glDeleteFramebuffers(1, f);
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
