// The renderer's GL resources: the programs and fixed buffers Build makes, and the meshes and
// textures uploaded on first use and kept (a texture until its owner goes or changes it).
#include <algorithm>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/renderer_shaders.h"

namespace Quillway::Platform {

namespace {
// One float attribute of the bound vertex array: `count` floats at `offset` in a vertex of `stride`.
void FloatAttribute(GLuint slot, GLint count, size_t stride, size_t offset) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, count, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<void*>(offset));
}

// Whether some texel is (nearly) fully clear: the lit shader discards those; meshes whose texture
// has none are drawn without the test, so that the GL can reject hidden fragments before shading.
bool HasClearTexels(const Texture& t) {
    const std::vector<uint8_t>& px = t.Pixels();
    for (size_t i = 3; i < px.size(); i += 4)
        if (px[i] <= 1) return true;
    return false;
}

// Most meshes carry the white default texture; sampling it (filtered, mipmapped) is a large part
// of a software GL's fragment work and changes nothing.
bool AllWhite(const Texture& t) {
    const std::vector<uint8_t>& px = t.Pixels();
    return std::all_of(px.begin(), px.end(), [](uint8_t b) { return b == 255; });
}

}  // namespace

// The renderer's programs and fixed GL objects, in the current context; null and the reason when
// the GL cannot make them.
std::unique_ptr<Renderer::Gpu> Renderer::Gpu::Build(std::string& error) {
    auto gpu = std::make_unique<Gpu>();
    Gpu& g = *gpu;
    std::string why;
    const std::string textured = std::string("#define TEXTURED\n") + Shaders::kLitFragment;
    const std::string cutout = "#define CUTOUT\n" + textured;
    const std::string sunPlain = std::string("#define SUNLIT\n") + Shaders::kLitFragment;
    const std::string sunSolid = "#define SUNLIT\n" + textured;
    if (!g.lit.Build(Shaders::kLitVertex, cutout.c_str(), why) ||
        !g.solid.Build(Shaders::kLitVertex, textured.c_str(), why) ||
        !g.plain.Build(Shaders::kLitVertex, Shaders::kLitFragment, why) ||
        !g.sunSolid.Build(Shaders::kLitVertex, sunSolid.c_str(), why) ||
        !g.sunPlain.Build(Shaders::kLitVertex, sunPlain.c_str(), why) ||
        !g.shadow.Build(Shaders::kShadowVertex, Shaders::kShadowFragment, why) ||
        !g.overlay.Build(Shaders::kOverlayVertex, Shaders::kOverlayFragment, why)) {
        error = "shader: " + why;
        return nullptr;
    }
    glGenBuffers(1, &g.instanceVbo);  // before any mesh, whose arrays point into it
    // Streamed world geometry: the same attribute slots as meshes plus a colour.
    glGenVertexArrays(1, &g.streamVao);
    glBindVertexArray(g.streamVao);
    glGenBuffers(1, &g.streamVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.streamVbo);
    using WV = WorldBatch::Vertex;
    FloatAttribute(0, 3, sizeof(WV), offsetof(WV, position));
    FloatAttribute(1, 3, sizeof(WV), offsetof(WV, normal));
    FloatAttribute(2, 2, sizeof(WV), offsetof(WV, uv));
    FloatAttribute(3, 4, sizeof(WV), offsetof(WV, color));

    // The shadow reach's cells, in pixels.
    glGenVertexArrays(1, &g.reachVao);
    glBindVertexArray(g.reachVao);
    glGenBuffers(1, &g.reachVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.reachVbo);
    FloatAttribute(0, 2, sizeof(Vec2), 0);

    glGenVertexArrays(1, &g.overlayVao);
    glBindVertexArray(g.overlayVao);
    glGenBuffers(1, &g.overlayVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.overlayVbo);
    using OV = OverlayPainter::Vertex;
    FloatAttribute(0, 2, sizeof(OV), offsetof(OV, position));
    FloatAttribute(1, 2, sizeof(OV), offsetof(OV, uv));
    FloatAttribute(2, 4, sizeof(OV), offsetof(OV, color));
    // local and inner side by side: one vec4.
    static_assert(offsetof(OV, inner) == offsetof(OV, local) + sizeof(Vec2));
    FloatAttribute(3, 4, sizeof(OV), offsetof(OV, local));
    FloatAttribute(4, 1, sizeof(OV), offsetof(OV, radius));
    glBindVertexArray(0);

    if (!g.BuildShadowMap()) {
        error = "the shadow map framebuffer is incomplete";
        return nullptr;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    g.description = std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return gpu;
}

Renderer::Gpu::~Gpu() {
    for (auto& [k, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
    glDeleteVertexArrays(1, &streamVao);
    glDeleteBuffers(1, &streamVbo);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteVertexArrays(1, &overlayVao);
    glDeleteBuffers(1, &overlayVbo);
    glDeleteVertexArrays(1, &reachVao);
    glDeleteBuffers(1, &reachVbo);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTex);
}

// Soft round dot: the default picture of particles.
std::unique_ptr<Texture> Renderer::Gpu::MakeDot() {
    const int n = 32;
    std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = Mathf::Clamp01((1.0f - r) * 2.5f);
            px[(static_cast<size_t>(y) * n + x) * 4 + 3] = static_cast<uint8_t>(a * 255.0f);
        }
    return Texture::FromPixels(n, n, std::move(px));
}

const GpuMesh& Renderer::Gpu::Mesh(const PrimitiveMesh& mesh) {
    auto it = meshes.find(&mesh);
    if (it != meshes.end()) return it->second;
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    FloatAttribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    FloatAttribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    FloatAttribute(2, 2, sizeof(MeshVertex), offsetof(MeshVertex, uv));
    glDisableVertexAttribArray(3);
    for (GLuint a = 4; a <= 11; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    PointInstances(0);
    g.count = static_cast<GLsizei>(mesh.indices.size());
    BoundMesh(mesh, g);
    glBindVertexArray(0);
    return meshes.emplace(&mesh, g).first->second;
}

void Renderer::Gpu::BoundMesh(const PrimitiveMesh& mesh, GpuMesh& g) {
    if (mesh.vertices.empty()) return;
    Vec3 lo = mesh.vertices[0].position, hi = lo;
    for (const MeshVertex& v : mesh.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    g.center = (lo + hi) * 0.5f;
    g.lo = lo;
    g.hi = hi;
    for (const MeshVertex& v : mesh.vertices) g.radius = std::max(g.radius, Distance(v.position, g.center));
}

// Points the bound mesh's per-instance attributes at the instance buffer from `first` on.
void Renderer::Gpu::PointInstances(int first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t base = static_cast<size_t>(first) * sizeof(Instance);
    const auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    constexpr GLsizei stride = sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, model) + c * 16));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, normal) + c * 12));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, tint)));
}

const GpuTexture& Renderer::Gpu::Tex(const Texture* t) {
    if (!t || t->Width() <= 0) t = white.get();
    auto it = textures.find(t);
    if (it != textures.end() && (it->second.life != t->Life() || !it->second.life->alive)) {
        glDeleteTextures(1, &it->second.id);
        textures.erase(it);
        it = textures.end();
    }
    if (it != textures.end() && it->second.version == t->Version()) return it->second;
    if (it == textures.end()) {
        GpuTexture g{t->Life(), 0, 0};
        glGenTextures(1, &g.id);
        it = textures.emplace(t, g).first;
    }
    it->second.version = t->Version();
    it->second.cutout = HasClearTexels(*t);
    it->second.white = AllWhite(*t);
    glBindTexture(GL_TEXTURE_2D, it->second.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->Pixels().data());
    if (!t->filterNearest) {
        // Levels made here spare the software rasteriser compiling its own mipmap shader.
        if (const auto* levels = t->MipLevels()) {
            int lw = t->Width(), lh = t->Height();
            for (size_t i = 0; i < levels->size(); ++i) {
                lw = std::max(1, lw / 2);
                lh = std::max(1, lh / 2);
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             (*levels)[i].data());
            }
        } else {
            glGenerateMipmap(GL_TEXTURE_2D);
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->filterNearest ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->filterNearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return it->second;
}

// Textures of destroyed owners are freed once per frame.
void Renderer::Gpu::PurgeTextures() {
    for (auto it = textures.begin(); it != textures.end();)
        if (!it->second.life->alive) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
}

void Renderer::Gpu::UploadStream(const std::vector<WorldBatch::Vertex>& v) {
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(WorldBatch::Vertex)), v.data(),
                 GL_STREAM_DRAW);
}

}  // namespace Quillway::Platform
