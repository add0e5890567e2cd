#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/content/texture.h"
#include "platform/core/frame_profile.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/math/mathf.h"
#include "platform/render/error_overlay.h"
#include "platform/render/font_atlas.h"
#include "platform/render/frustum.h"
#include "platform/render/gl.h"
#include "platform/render/gl_headless_context.h"
#include "platform/render/gl_program.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mat4.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/picture_targets.h"
#include "platform/render/png_writer.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/renderer_shaders.h"
#include "platform/render/shadow_reach.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/world_batch.h"
#include "platform/scene/camera.h"
#include "platform/window/window.h"

namespace Quillway::Platform {

namespace {

constexpr int kShadowMapSize = 2048;
constexpr float kShadowRadius = 28.0f;   // the farthest the shadows reach from the camera's focus
constexpr float kShadowReach = 120.0f;   // and from the camera
constexpr float kReceiverHeight = 4.0f;  // shadows fall on what the camera sees up to this high
constexpr float kShadowDepth = 150.0f;   // casters this far toward the sun from the focus still cast
constexpr float kFogStart = 45.0f, kFogEnd = 160.0f;
const Color4 kDefaultSun{1.0f, 0.95f, 0.85f, 1};
const Color4 kDefaultAmbient{0.5f, 0.55f, 0.64f, 1};

Color4 Times(Color4 a, Color4 b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Inverse-transpose of the upper 3x3 (up to scale), column-major, for normals.
void NormalMatrix(const Mat4& m, float out[9]) {
    float a = m.At(0, 0), b = m.At(0, 1), c = m.At(0, 2);
    float d = m.At(1, 0), e = m.At(1, 1), f = m.At(1, 2);
    float g = m.At(2, 0), h = m.At(2, 1), i = m.At(2, 2);
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    float s = det < 0 ? -1.0f : 1.0f;
    // Cofactor matrix C; the inverse transpose is C / det, and normals are normalised anyway.
    float cof[3][3] = {{e * i - f * h, -(d * i - f * g), d * h - e * g},
                       {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                       {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out[col * 3 + row] = cof[row][col] * s;
}

// Soft round dot: the default picture of particles.
std::unique_ptr<Texture> MakeDot() {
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

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    Vec3 center;  // a sphere around the vertices, for culling
    float radius = 0;
    Vec3 lo, hi;  // and their box
};

struct GpuTexture {
    std::shared_ptr<LifeFlag> life;  // tells a texture from a new one at the same address
    GLuint id = 0;
    unsigned version = 0;
    bool cutout = false;  // has fully clear texels, which the lit shader discards
    bool white = false;   // every texel opaque white: drawn without its lookup
};

// What every pass of one frame shares: the cameras, the sun and the sky.
struct FrameView {
    int width = 1, height = 1;
    Color4 sky{0.55f, 0.78f, 0.95f, 1};
    Vec3 eye, camRight, camUp;
    Mat4 viewProj, lightViewProj;
    int shadowWidth = 1, shadowHeight = 1;  // texels of the shadow map the sun's box uses
    Vec3 lightDir;
    Color4 sun, ambient;
    bool shadows = false;
    float shadowStrength = 0, fogEnd = kFogEnd;
};

struct MeshItem {
    MeshRenderer* r;
    Mat4 model;
    const PrimitiveMesh* mesh;
    float distance;
    int order;     // in the scene's walk: ties of distance keep it
    float radius;  // of the bounding sphere, in the world
};

// Opaque meshes this large (the ground, bridges, water) are drawn after the rest, whose fragments
// in front of them the GL then rejects before shading.
constexpr float kBackdropRadius = 3.5f;

// One instance of a mesh as the lit and shadow shaders read it (per-instance attributes 4 to 11):
// the model matrix and the normals' matrix by columns, and the material's colour.
struct Instance {
    float model[16];
    float normal[9];
    float tint[4];
};

// Meshes drawn in one instanced call: the same shape with the same texture and lighting, their
// instances consecutive in the frame's instance buffer.
struct DrawGroup {
    const PrimitiveMesh* mesh = nullptr;
    GLuint texture = 0;
    bool lit = true, receiveShadows = true, cutout = false, white = false, backdrop = false;
    int first = 0, count = 0;
    bool SameKind(const DrawGroup& o) const {
        return mesh == o.mesh && texture == o.texture && lit == o.lit && receiveShadows == o.receiveShadows &&
               cutout == o.cutout;  // white follows from the texture
    }
    bool SameDraw(const DrawGroup& o) const { return SameKind(o) && backdrop == o.backdrop; }
};

struct FlatItem {
    Renderable* r;
    float distance;
    int order;
};

// Farthest first, ties in walk order: what a stable sort gives, without its buffer.
template <class Item>
void SortFarthestFirst(std::vector<Item>& items) {
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
    });
}

// The x and y extent of points in the light's view.
struct LightBounds {
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    void Add(Vec3 p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
};

// The sun's box: the ground (and what stands on it up to kReceiverHeight) that the camera sees,
// as the light sees it, and kShadowDepth deep on either side of the camera's focus; casters
// outside it cast no visible shadow and are left out. Its texels have one size
// and keep their place in the world (the box's corner is snapped to them), so that shadows do not
// shimmer while the camera moves; the map uses as many of its texels as the box needs.
void FitShadowBox(const Camera& cam, FrameView& v) {
    const Transform& ct = cam.GetTransform();
    Quat camRot = ct.Rotation();
    Vec3 fwd = ct.Forward();
    float dist = fwd.y < -0.05f ? Mathf::Clamp(-v.eye.y / fwd.y, 0.0f, 60.0f) : 20.0f;
    Quat lq = Quat::LookRotation(v.lightDir, std::fabs(v.lightDir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0});
    Mat4 lightView = Mat4::View({0, 0, 0}, lq);
    Vec3 focus = lightView.TransformPoint(v.eye + fwd * dist);

    const float tanY = std::tan(cam.fieldOfView * Mathf::kPi / 360.0f);
    const float tanX = tanY * static_cast<float>(v.width) / static_cast<float>(v.height);
    LightBounds seen;
    for (int corner = 0; corner < 4; ++corner) {
        Vec3 dir = (camRot * Vec3{corner & 1 ? tanX : -tanX, corner & 2 ? tanY : -tanY, 1}).Normalized();
        seen.Add(lightView.TransformPoint(v.eye + dir * cam.nearClip));
        for (float height : {0.0f, kReceiverHeight}) {
            float t = dir.y < -1e-4f ? (height - v.eye.y) / dir.y : kShadowReach;
            seen.Add(lightView.TransformPoint(v.eye + dir * Mathf::Clamp(t, cam.nearClip, kShadowReach)));
        }
    }
    const float texel = 2 * kShadowRadius / kShadowMapSize;
    float x0 = std::floor(std::max(seen.minX, focus.x - kShadowRadius) / texel) * texel;
    float y0 = std::floor(std::max(seen.minY, focus.y - kShadowRadius) / texel) * texel;
    float x1 = std::min(seen.maxX, focus.x + kShadowRadius), y1 = std::min(seen.maxY, focus.y + kShadowRadius);
    v.shadowWidth = std::clamp(static_cast<int>(std::ceil((x1 - x0) / texel)), 1, kShadowMapSize);
    v.shadowHeight = std::clamp(static_cast<int>(std::ceil((y1 - y0) / texel)), 1, kShadowMapSize);
    v.lightViewProj =
        Mat4::Ortho(x0, x0 + static_cast<float>(v.shadowWidth) * texel, y0,
                    y0 + static_cast<float>(v.shadowHeight) * texel, focus.z - kShadowDepth, focus.z + kShadowDepth) *
        lightView;
}

FrameView MakeView(Scene* scene, Camera* camera, int w, int h) {
    FrameView v;
    v.width = w;
    v.height = h;
    if (!camera) return v;
    v.sky = camera->background;
    const Transform& ct = camera->GetTransform();
    Quat camRot = ct.Rotation();
    v.eye = ct.Position() + camRot * camera->shakeOffset;
    v.camRight = camRot * Vec3::Right();
    v.camUp = camRot * Vec3::Up();
    v.viewProj = Mat4::Perspective(camera->fieldOfView, static_cast<float>(w) / static_cast<float>(h), camera->nearClip,
                                   camera->farClip) *
                 Mat4::View(v.eye, camRot);
    v.fogEnd = std::min(kFogEnd, camera->farClip);

    Light* light = Light::Main(*scene);
    v.lightDir = light ? light->Direction() : Vec3{0.35f, -0.8f, 0.45f}.Normalized();
    if (v.lightDir.SqrLength() < 0.5f) v.lightDir = Vec3{0, -1, 0};
    Color4 sunC = light ? light->color : kDefaultSun;
    float intensity = light ? light->intensity : 0.9f;
    v.sun = {sunC.r * intensity, sunC.g * intensity, sunC.b * intensity, 1};
    v.ambient = light ? light->ambient : kDefaultAmbient;
    v.shadows = light ? light->castShadows : true;
    v.shadowStrength = light ? Mathf::Clamp01(light->shadowStrength) : 0.55f;
    if (v.shadows) FitShadowBox(*camera, v);
    return v;
}

// The GL works behind the calls: while profiling, each pass waits for its own work so that the
// time charged to it is the time it costs.
void EndPass(FramePhase phase) {
    if (!FrameProfile::Enabled()) return;
    glFinish();
    FrameProfile::Mark(phase);
}

// The largest factor by which the matrix stretches a length: bounds a sphere's radius.
float MaxStretch(const Mat4& m) {
    float best = 0;
    for (int c = 0; c < 3; ++c)
        best = std::max(best, m.At(0, c) * m.At(0, c) + m.At(1, c) * m.At(1, c) + m.At(2, c) * m.At(2, c));
    return std::sqrt(best);
}

}  // namespace

struct Renderer::Gpu {
    // lit: with the cut-out test (alpha holes); solid: without, so the GL can test depth before
    // shading; plain: solid without the texture, for meshes with a white one (most of them); the
    // sunlit ones without the shadow taps, for fragments no shadow can reach.
    GlProgram lit, solid, plain, sunSolid, sunPlain, shadow, overlay;
    std::map<const PrimitiveMesh*, GpuMesh> meshes;
    std::map<const Texture*, GpuTexture> textures;
    std::unique_ptr<Texture> white = Texture::SolidColor({1, 1, 1, 1}, 1);
    std::unique_ptr<Texture> dot = MakeDot();
    GLuint streamVao = 0, streamVbo = 0;
    GLuint overlayVao = 0, overlayVbo = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    GLuint reachVao = 0, reachVbo = 0;
    ShadowReach reach;  // where shadows can fall on the backdrop, this frame
    PictureTargets picture;
    WorldBatch batch;
    // The frame's draw lists, kept between frames so that a frame reuses their storage.
    std::vector<MeshItem> opaque, transparent, casters;
    std::vector<FlatItem> flats;
    // The lists as instanced draws, and every instance of the frame, uploaded once.
    std::vector<DrawGroup> opaqueGroups, transparentGroups, casterGroups;
    std::vector<Instance> instances;
    std::vector<int> slots;  // each item's group, while grouping
    std::vector<Vec3> linePoints;
    GLuint instanceVbo = 0;
    Mat4 viewProj;            // of the last frame
    std::string description;  // version and renderer of the GL, for the log

    void Collect(Scene& scene, const FrameView& v, bool cull, RenderStats& stats);
    void ShadowPass(const FrameView& v);
    void Group(const std::vector<MeshItem>& items, bool depthOnly, bool merge, std::vector<DrawGroup>& groups);
    DrawGroup KindOf(const MeshItem& item, bool depthOnly);
    size_t InsertBesideItsKind(std::vector<DrawGroup>& groups, const DrawGroup& kind);
    void UploadInstances();
    void SetLitFrame(GlProgram& program, const FrameView& v);
    void DrawLit(GlProgram& program, const DrawGroup& g, bool shadows);
    void DrawInstances(const DrawGroup& g);
    void PointInstances(int first);
    void DrawBatch(bool shadows);
    void OpaquePass(const FrameView& v);
    void FindShadowReach(const FrameView& v);
    void WorldBox(const MeshItem& item, Vec3& lo, Vec3& hi);
    void MarkShadowReach(const FrameView& v);
    GlProgram& ProgramOf(const DrawGroup& g, bool shadows, bool sunlit);
    void DrawOpaque(const FrameView& v, bool backdrop, bool sunlit);
    void LinesPass(Scene& scene, const FrameView& v);
    void TransparentPass(const FrameView& v);
    void SpritesPass(Scene& scene, const FrameView& v);
    void OverlayPass(const OverlayPainter& overlay, int w, int h);
    static void BoundMesh(const PrimitiveMesh& mesh, GpuMesh& g);
    bool BuildShadowMap();

    static std::unique_ptr<Gpu> Build(std::string& error);

    ~Gpu() {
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

    const GpuMesh& Mesh(const PrimitiveMesh& mesh) {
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
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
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

    GLuint TextureId(const Texture* t) { return Tex(t).id; }
    const GpuTexture& Tex(const Texture* t) {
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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->Pixels().data());
        if (!t->filterNearest) {
            // Levels made here spare the software rasteriser compiling its own mipmap shader.
            if (const auto* levels = t->MipLevels()) {
                int lw = t->Width(), lh = t->Height();
                for (size_t i = 0; i < levels->size(); ++i) {
                    lw = std::max(1, lw / 2);
                    lh = std::max(1, lh / 2);
                    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), GL_RGBA8, lw, lh, 0, GL_RGBA,
                                 GL_UNSIGNED_BYTE, (*levels)[i].data());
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
    void PurgeTextures() {
        for (auto it = textures.begin(); it != textures.end();)
            if (!it->second.life->alive) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
    }

    void UploadStream(const std::vector<WorldBatch::Vertex>& v) {
        glBindVertexArray(streamVao);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(WorldBatch::Vertex)), v.data(),
                     GL_STREAM_DRAW);
    }
};

Color4 CapturedFrame::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    return Color4::FromBytes(p[0], p[1], p[2], p[3]);
}

Renderer::Renderer(Engine& engine) : engine_(engine) {
    if (!engine.Config().headless) {
        Window& w = engine.Service<Window>();
        if (w.IsOpen())
            window_ = &w;
        else
            Log::Warning("Renderer: no window (" + w.Error() + "); rendering offscreen only");
    }
    if (!window_) headless_ = std::make_unique<GlHeadlessContext>();
}

Renderer::~Renderer() {
    if (preparing_.joinable()) preparing_.join();
    if (preparedGpu_) gpu_ = std::move(preparedGpu_);
    if (gpu_) {
        bool current = window_ ? window_->MakeCurrent() : headless_->MakeCurrent();
        if (current)
            gpu_.reset();
        else
            gpu_.release();  // no context to free them in; the driver reclaims them at exit
    }
}

bool Renderer::Available() { return EnsureGpu(); }

// The renderer's programs and fixed GL objects, in the current context; null and the reason when
// the GL cannot make them.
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

// Sorts the visible meshes into the frame's lists, leaving out what the camera (or, for the shadow
// casters, the sun's camera) cannot see.
void Renderer::Gpu::Collect(Scene& scene, const FrameView& v, bool cull, RenderStats& stats) {
    opaque.clear();
    transparent.clear();
    casters.clear();
    viewProj = v.viewProj;
    int order = 0;
    const Frustum seen(v.viewProj), lit(v.lightViewProj);
    scene.ForEach<MeshRenderer>(false, [&](MeshRenderer* m) {
        if (!m->visible) return;
        const Transform& t = m->GetTransform();
        Vec3 scale = t.LossyScale();
        Vec3 size = Scale(m->size, scale);
        const PrimitiveMesh* mesh =
            m->primitive == PrimitiveKind::Capsule
                ? &PrimitiveMesh::CapsuleOf(std::fabs(size.y) /
                                            std::max(1e-4f, std::max(std::fabs(size.x), std::fabs(size.z))))
                : &PrimitiveMesh::Of(m->primitive);
        Mat4 model = Mat4::TRS(t.Position(), t.Rotation(), scale) * Mat4::TRS(m->offset, Quat::Identity(), m->size);
        const GpuMesh& gm = Mesh(*mesh);
        Vec3 center = model.TransformPoint(gm.center);
        float radius = gm.radius * MaxStretch(model) * 1.01f + 1e-3f;
        MeshItem item{m, model, mesh, Distance(model.TransformPoint({}), v.eye), order++, radius};
        if (v.shadows && m->castShadows) {
            bool out = cull && lit.SphereOutside(center, radius);
            ++(out ? stats.shadow.culled : stats.shadow.drawn);
            if (!out) casters.push_back(item);
        }
        bool out = cull && seen.SphereOutside(center, radius);
        ++(out ? stats.main.culled : stats.main.drawn);
        if (out) return;
        const Material& mat = m->GetMaterial();
        (mat.transparent || mat.color.a < 1 ? transparent : opaque).push_back(item);
    });
    // Farthest first, for blending; the same order with culling on and off.
    SortFarthestFirst(transparent);
    instances.clear();
    Group(casters, true, true, casterGroups);
    Group(opaque, false, true, opaqueGroups);
    Group(transparent, false, false, transparentGroups);
    UploadInstances();
    if (v.shadows) FindShadowReach(v);
    stats.shadow.calls = static_cast<int>(casterGroups.size());
    stats.main.calls = static_cast<int>(opaqueGroups.size() + transparentGroups.size());
}

DrawGroup Renderer::Gpu::KindOf(const MeshItem& item, bool depthOnly) {
    DrawGroup g;
    g.mesh = item.mesh;
    if (depthOnly) return g;
    const Material& mat = item.r->GetMaterial();
    const GpuTexture& tex = Tex(mat.mainTexture);
    g.texture = tex.id;
    g.cutout = tex.cutout;
    g.white = tex.white;
    g.lit = !mat.unlit;
    g.receiveShadows = item.r->receiveShadows;
    return g;
}

// A new group of a kind that has a group already goes right after it (the index, or the end when
// the kind is new); the items' slots follow.
size_t Renderer::Gpu::InsertBesideItsKind(std::vector<DrawGroup>& groups, const DrawGroup& kind) {
    const auto twin = std::find_if(groups.begin(), groups.end(), [&](const DrawGroup& g) { return g.SameKind(kind); });
    if (twin == groups.end()) return groups.size();
    const auto at = static_cast<int>(twin - groups.begin()) + 1;
    groups.insert(groups.begin() + at, kind);
    for (int& s : slots) s += s >= at ? 1 : 0;
    return static_cast<size_t>(at);
}

// Gathers the items into instanced draws: with `merge` each item joins the first group of its
// kind, the backdrop's apart from the rest (opaque meshes, drawn group by group), otherwise only a
// run of neighbours of its kind (blending needs the order). A group's instances keep the items'
// order, and a kind's two groups sit where it first came: where opaque meshes meet in a plane,
// the first drawn wins, so the rest keep the order they had before the backdrop was apart.
void Renderer::Gpu::Group(const std::vector<MeshItem>& items, bool depthOnly, bool merge,
                          std::vector<DrawGroup>& groups) {
    groups.clear();
    slots.clear();
    for (const MeshItem& item : items) {
        DrawGroup kind = KindOf(item, depthOnly);
        kind.backdrop = merge && !depthOnly && item.radius >= kBackdropRadius;
        size_t i = groups.size();
        if (merge)
            i = static_cast<size_t>(
                std::find_if(groups.begin(), groups.end(), [&](const DrawGroup& g) { return g.SameDraw(kind); }) -
                groups.begin());
        else if (!groups.empty() && groups.back().SameDraw(kind))
            i = groups.size() - 1;
        if (i == groups.size() && merge) i = InsertBesideItsKind(groups, kind);
        if (i == groups.size()) groups.push_back(kind);
        ++groups[i].count;
        slots.push_back(static_cast<int>(i));
    }
    int next = static_cast<int>(instances.size());
    for (DrawGroup& g : groups) {
        g.first = next;
        next += g.count;
        g.count = 0;
    }
    instances.resize(static_cast<size_t>(next));
    for (size_t k = 0; k < items.size(); ++k) {
        DrawGroup& g = groups[static_cast<size_t>(slots[k])];
        Instance& in = instances[static_cast<size_t>(g.first + g.count++)];
        const MeshItem& item = items[k];
        std::copy_n(item.model.m, 16, in.model);
        if (depthOnly) continue;
        NormalMatrix(item.model, in.normal);
        const Color4 c = item.r->GetMaterial().color;
        in.tint[0] = c.r, in.tint[1] = c.g, in.tint[2] = c.b, in.tint[3] = c.a;
    }
}

void Renderer::Gpu::UploadInstances() {
    if (instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STREAM_DRAW);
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

void Renderer::Gpu::DrawInstances(const DrawGroup& g) {
    const GpuMesh& gm = Mesh(*g.mesh);
    glBindVertexArray(gm.vao);
    PointInstances(g.first);
    glDrawElementsInstanced(GL_TRIANGLES, gm.count, GL_UNSIGNED_INT, nullptr, g.count);
}

void Renderer::Gpu::ShadowPass(const FrameView& v) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    // All of it, though the box uses a part: the GL clears a whole target lazily, far cheaper than
    // a scissored part, and the filter's taps across the used part's edge read cleared texels.
    glClear(GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, v.shadowWidth, v.shadowHeight);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    shadow.Use();
    shadow.Set("uLightViewProj", v.lightViewProj);
    for (const DrawGroup& g : casterGroups) DrawInstances(g);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, picture.SceneTarget());
    glViewport(0, 0, v.width, v.height);
}

void Renderer::Gpu::SetLitFrame(GlProgram& p, const FrameView& v) {
    p.Use();
    p.Set("uViewProj", v.viewProj);
    p.Set("uLightViewProj", v.lightViewProj);
    p.Set("uShadowScale", static_cast<float>(v.shadowWidth) / kShadowMapSize,
          static_cast<float>(v.shadowHeight) / kShadowMapSize);
    p.Set("uTex", 0);
    p.Set("uShadow", 1);
    p.Set("uShadows", v.shadows ? 1 : 0);
    p.Set("uLightDir", v.lightDir.x, v.lightDir.y, v.lightDir.z);
    p.Set("uSun", v.sun.r, v.sun.g, v.sun.b);
    p.Set("uAmbient", v.ambient.r, v.ambient.g, v.ambient.b);
    p.Set("uShadowStrength", v.shadowStrength);
    p.Set("uEye", v.eye.x, v.eye.y, v.eye.z);
    p.Set("uFogColor", v.sky.r, v.sky.g, v.sky.b);
    p.Set("uFog", kFogStart, v.fogEnd);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glActiveTexture(GL_TEXTURE0);
    glVertexAttrib4f(3, 1, 1, 1, 1);  // meshes have no vertex colours
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void Renderer::Gpu::DrawLit(GlProgram& p, const DrawGroup& g, bool shadows) {
    p.Set("uLit", g.lit ? 1 : 0);
    p.Set("uShadows", shadows && g.receiveShadows ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    DrawInstances(g);
}

// Draws the world batch as it stands, one call for each texture run.
void Renderer::Gpu::DrawBatch(bool shadows) {
    if (batch.Vertices().empty()) return;
    UploadStream(batch.Vertices());
    // One instance standing at the origin, untinted: the batch is in world space already.
    for (GLuint c = 0; c < 4; ++c) glVertexAttrib4f(4 + c, c == 0, c == 1, c == 2, c == 3);
    for (GLuint c = 0; c < 3; ++c) glVertexAttrib3f(8 + c, c == 0, c == 1, c == 2);
    glVertexAttrib4f(11, 1, 1, 1, 1);
    for (auto& b : batch.Batches()) {
        lit.Set("uLit", b.lit ? 1 : 0);
        lit.Set("uShadows", shadows && b.lit ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, TextureId(b.texture));
        glBindVertexArray(streamVao);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
}

// The item's box in the world.
void Renderer::Gpu::WorldBox(const MeshItem& item, Vec3& lo, Vec3& hi) {
    const GpuMesh& gm = Mesh(*item.mesh);
    lo = {1e30f, 1e30f, 1e30f};
    hi = -lo;
    for (int k = 0; k < 8; ++k) {
        const Vec3 p = item.model.TransformPoint(
            {k & 1 ? gm.hi.x : gm.lo.x, k & 2 ? gm.hi.y : gm.lo.y, k & 4 ? gm.hi.z : gm.lo.z});
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

// Where the casters' shadows can fall on the backdrop: the taps read texels up to 2.9 texels from
// a fragment's own, so each caster reaches that much further than its outline.
void Renderer::Gpu::FindShadowReach(const FrameView& v) {
    Vec3 lo, hi;
    float lowest = 1e30f;
    for (const MeshItem& item : opaque)
        if (item.radius >= kBackdropRadius) {
            WorldBox(item, lo, hi);
            lowest = std::min(lowest, lo.y);
        }
    reach.Begin(v.width, v.height, v.viewProj, v.lightDir, lowest);
    const float taps = 3 * 2 * kShadowRadius / kShadowMapSize;
    for (const MeshItem& c : casters) {
        WorldBox(c, lo, hi);
        reach.AddCaster(lo, hi, taps);
    }
}

// Stencil 1 on the cells where a shadow can fall; the colour and depth stay as they are.
void Renderer::Gpu::MarkShadowReach(const FrameView& v) {
    const std::vector<Vec2>& tris = reach.Triangles();
    glBindVertexArray(reachVao);
    glBindBuffer(GL_ARRAY_BUFFER, reachVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(Vec2)), tris.data(), GL_STREAM_DRAW);
    overlay.Use();
    overlay.Set("uScreen", static_cast<float>(v.width), static_cast<float>(v.height));
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(tris.size()));
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

// By the texture; without the shadow taps where the group takes no shadow or, `sunlit`, lies where
// none falls (their taps would give exactly one).
GlProgram& Renderer::Gpu::ProgramOf(const DrawGroup& g, bool shadows, bool sunlit) {
    if (g.cutout) return lit;
    const bool taps = shadows && !sunlit && g.lit && g.receiveShadows;
    return g.white ? (taps ? plain : sunPlain) : (taps ? solid : sunSolid);
}

// One side's groups (the backdrop or the rest): without clear texels first (the untextured ones
// before the textured), then the cut-out ones.
void Renderer::Gpu::DrawOpaque(const FrameView& v, bool backdrop, bool sunlit) {
    const GlProgram* current = nullptr;
    for (int kind = 0; kind < 3; ++kind)
        for (const auto& g : opaqueGroups) {
            if (g.backdrop != backdrop || (g.cutout ? 2 : g.white ? 0 : 1) != kind) continue;
            GlProgram& p = ProgramOf(g, v.shadows, sunlit);
            if (&p != current) SetLitFrame(p, v);
            current = &p;
            DrawLit(p, g, v.shadows);
        }
}

// The backdrop after the rest: the GL rejects its fragments behind them before shading. Where no
// shadow can fall on it (the stencil tells), it is drawn without the shadow taps. The later passes
// draw with `lit`.
void Renderer::Gpu::OpaquePass(const FrameView& v) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawOpaque(v, false, false);
    if (!v.shadows || reach.Everywhere() || !picture.HasStencil()) {
        DrawOpaque(v, true, false);
    } else if (reach.Nowhere()) {
        DrawOpaque(v, true, true);
    } else {
        MarkShadowReach(v);
        glStencilFunc(GL_EQUAL, 1, 0xff);
        DrawOpaque(v, true, false);
        glStencilFunc(GL_EQUAL, 0, 0xff);
        DrawOpaque(v, true, true);
        glDisable(GL_STENCIL_TEST);
    }
    SetLitFrame(lit, v);
}

// Lines lie on the ground: pulled toward the camera in depth so they win over it.
void Renderer::Gpu::LinesPass(Scene& scene, const FrameView& v) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batch.Clear();
    scene.ForEach<LineRenderer>(false, [&](LineRenderer* l) {
        if (!l->visible || l->PositionCount() < 2) return;
        const Material& mat = l->GetMaterial();
        l->WorldPositions(linePoints);
        for (auto& p : linePoints) p.y += 0.01f;
        batch.AddRibbon(linePoints, l->width, mat.color, mat.mainTexture, !mat.unlit);
    });
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glDepthMask(GL_FALSE);
    DrawBatch(v.shadows);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Farthest first; decals lie just above the ground: a small depth pull keeps them from
// flickering into it.
void Renderer::Gpu::TransparentPass(const FrameView& v) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    for (const auto& g : transparentGroups) DrawLit(lit, g, v.shadows);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Sprites and particles in one batch, farthest first.
void Renderer::Gpu::SpritesPass(Scene& scene, const FrameView& v) {
    flats.clear();
    int order = 0;
    scene.ForEach<SpriteRenderer>(false, [&](SpriteRenderer* s) {
        if (s->visible) flats.push_back({s, Distance(s->GetTransform().Position(), v.eye), order++});
    });
    scene.ForEach<ParticleSystem>(false, [&](ParticleSystem* p) {
        if (p->visible && p->ParticleCount() > 0)
            flats.push_back({p, Distance(p->GetTransform().Position(), v.eye), order++});
    });
    SortFarthestFirst(flats);
    batch.Clear();
    for (auto& f : flats) {
        const Material& mat = f.r->GetMaterial();
        if (auto* s = dynamic_cast<SpriteRenderer*>(f.r)) {
            const Transform& t = s->GetTransform();
            Vec3 sc = t.LossyScale();
            const Texture* tex = s->sprite ? s->sprite : mat.mainTexture;
            Vec3 right = s->billboard ? v.camRight : t.Right(), up = s->billboard ? v.camUp : t.Up();
            batch.AddQuad(t.Position(), right, up, {s->size.x * sc.x, s->size.y * sc.y}, Times(s->color, mat.color),
                          tex);
        } else if (auto* p = dynamic_cast<ParticleSystem*>(f.r)) {
            const Texture* tex = mat.mainTexture ? mat.mainTexture : dot.get();
            for (auto& q : p->Particles()) {
                float sz = p->SizeOf(q);
                batch.AddQuad(q.position, v.camRight, v.camUp, {sz, sz}, Times(p->ColorOf(q), mat.color), tex);
            }
        }
    }
    DrawBatch(v.shadows);
    glDepthMask(GL_TRUE);
}

void Renderer::Gpu::OverlayPass(const OverlayPainter& painter, int w, int h) {
    if (painter.Empty()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    overlay.Use();
    overlay.Set("uScreen", static_cast<float>(w), static_cast<float>(h));
    overlay.Set("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(painter.Vertices().size() * sizeof(OverlayPainter::Vertex)),
                 painter.Vertices().data(), GL_STREAM_DRAW);
    for (auto& b : painter.Batches()) {
        glBindTexture(GL_TEXTURE_2D, TextureId(b.texture));
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    glEnable(GL_DEPTH_TEST);
}

bool Renderer::Gpu::BuildShadowMap() {
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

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
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WV), reinterpret_cast<void*>(offsetof(WV, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(WV), reinterpret_cast<void*>(offsetof(WV, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(WV), reinterpret_cast<void*>(offsetof(WV, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(WV), reinterpret_cast<void*>(offsetof(WV, color)));

    // The shadow reach's cells, in pixels.
    glGenVertexArrays(1, &g.reachVao);
    glBindVertexArray(g.reachVao);
    glGenBuffers(1, &g.reachVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.reachVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);

    glGenVertexArrays(1, &g.overlayVao);
    glBindVertexArray(g.overlayVao);
    glGenBuffers(1, &g.overlayVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.overlayVbo);
    using OV = OverlayPainter::Vertex;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OV), reinterpret_cast<void*>(offsetof(OV, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OV), reinterpret_cast<void*>(offsetof(OV, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OV), reinterpret_cast<void*>(offsetof(OV, color)));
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

void Renderer::Prepare() {
    if (gpu_ || triedGpu_ || preparing_.joinable()) return;
#ifdef __EMSCRIPTEN__
    return;  // no worker threads in a page: the first frame makes it all, at once
#endif
    const int w = std::max(1, engine_.ScreenWidth()), h = std::max(1, engine_.ScreenHeight());
    const bool headless = window_ == nullptr;
    if (headless) headless_->Release();  // the worker makes it its own
    preparing_ = std::thread([this, w, h, headless, samples = samples_, edgeFilter = edgeFilter_] {
        // The two faces bake beside the context, which is the longest part.
        std::thread regular([] { FontAtlas::Bake(false); });
        std::thread bold([] { FontAtlas::Bake(true); });
        std::unique_ptr<Gpu> gpu;
        if (headless) {
            std::string error;  // told again by the first frame, which then tries itself
            if (headless_->MakeCurrent()) {
                gpu = Gpu::Build(error);
                // The GL compiles its resolving blit or filter on first use: here, beside the boot.
                if (gpu && gpu->picture.Ensure(w, h, samples, edgeFilter, error)) gpu->picture.Finish();
            }
        }
        regular.join();
        bold.join();
        if (gpu) {
            const Texture* early[] = {gpu->white.get(), gpu->dot.get(), &FontAtlas::Bake(false).AtlasTexture(),
                                      &FontAtlas::Bake(true).AtlasTexture()};
            for (const Texture* t : early) gpu->TextureId(t);
        }
        if (headless) headless_->Release();
        preparedGpu_ = std::move(gpu);
    });
}

// Takes over what the worker made; when it could not make it, the caller tries again itself and
// reports why it cannot.
void Renderer::AdoptPrepared() {
    if (!preparing_.joinable()) return;
    preparing_.join();
    if (!preparedGpu_) return;
    triedGpu_ = true;
    gpu_ = std::move(preparedGpu_);
    Log::Info("Renderer: " + gpu_->description);
}

bool Renderer::EnsureGpu() {
    AdoptPrepared();
    if (gpu_) return window_ ? window_->MakeCurrent() : headless_->MakeCurrent();
    if (triedGpu_) return false;
    triedGpu_ = true;
    bool current = window_ ? window_->MakeCurrent() : headless_->MakeCurrent();
    if (!current) {
        error_ = window_ ? "cannot use the window's OpenGL context" : headless_->Error();
        Log::Error("Renderer: " + error_);
        return false;
    }
    gpu_ = Gpu::Build(error_);
    if (!gpu_) {
        Log::Error("Renderer: " + error_);
        return false;
    }
    Log::Info("Renderer: " + gpu_->description);
    return true;
}

void Renderer::Render(Engine& engine, Scene& scene) {
    bool toWindow = window_ && !window_->Minimised() && drawsToWindow_;
    if (!toWindow && pendingShots_.empty()) return;
    if (!EnsureGpu()) {
        failedShots_ += static_cast<int>(pendingShots_.size());
        pendingShots_.clear();
        return;
    }
    DrawScene(&scene);
    if (!pendingShots_.empty()) {
        auto shots = std::move(pendingShots_);
        pendingShots_.clear();
        CapturedFrame frame;
        ReadBack(frame);  // once for all requests of this frame
        for (auto& p : shots) failedShots_ += WritePng(p, frame) ? 0 : 1;
    }
    if (toWindow) PresentToWindow();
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

void Renderer::PresentToWindow() {
    Rect r = window_->PictureRect();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->picture.Picture());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, window_->DrawableWidth(), window_->DrawableHeight());
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.08f, 0.1f, 0.14f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, gpu_->picture.Width(), gpu_->picture.Height(), static_cast<GLint>(r.min.x),
                      static_cast<GLint>(r.min.y), static_cast<GLint>(r.max.x), static_cast<GLint>(r.max.y),
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    window_->Swap();
}

std::vector<float> Renderer::LastMeshTriangles() const {
    std::vector<float> out;
    if (!gpu_) return out;
    for (const auto* list : {&gpu_->opaque, &gpu_->transparent})
        for (const MeshItem& item : *list) {
            Mat4 m = gpu_->viewProj * item.model;
            for (uint32_t i : item.mesh->indices) {
                Vec3 p = item.mesh->vertices[i].position;
                for (int row = 0; row < 4; ++row)
                    out.push_back(m.At(row, 0) * p.x + m.At(row, 1) * p.y + m.At(row, 2) * p.z + m.At(row, 3));
            }
        }
    return out;
}

// The frame's passes, in drawing order; each one charges its time to the frame profile.
void Renderer::DrawScene(Scene* scene) {
    Gpu& g = *gpu_;
    const int w = std::max(1, engine_.ScreenWidth()), h = std::max(1, engine_.ScreenHeight());
    if (!g.picture.Ensure(w, h, samples_, edgeFilter_, error_)) {
        Log::Error("Renderer: " + error_);
        return;
    }
    g.PurgeTextures();
    ++framesRendered_;

    Camera* camera = scene ? Camera::Main(*scene) : nullptr;
    FrameView view = MakeView(scene, camera, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, g.picture.SceneTarget());
    glViewport(0, 0, w, h);
    glClearColor(view.sky.r, view.sky.g, view.sky.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    stats_ = {};
    if (camera) {
        g.Collect(*scene, view, culling_, stats_);
        EndPass(FramePhase::RenderCollect);
        if (view.shadows) {
            g.ShadowPass(view);
            stats_.shadowWidth = view.shadowWidth;
            stats_.shadowHeight = view.shadowHeight;
        }
        EndPass(FramePhase::RenderShadow);
        g.OpaquePass(view);
        EndPass(FramePhase::RenderOpaque);
        g.LinesPass(*scene, view);
        EndPass(FramePhase::RenderLines);
        g.TransparentPass(view);
        EndPass(FramePhase::RenderTransparent);
        g.SpritesPass(*scene, view);
        EndPass(FramePhase::RenderSprites);
    }
    // The screen overlay is drawn over the finished picture: its text and shapes are made smooth
    // already.
    g.picture.Finish();
    EndPass(FramePhase::Render);

    overlay_.Clear();
    if (scene) overlay_.DrawCanvases(*scene);
    DrawOverlay.Raise(overlay_);
    if (!engine_.ShownError().empty())
        DrawErrorOverlay(overlay_, engine_.ShownError(), engine_.ScreenWidth(), engine_.ScreenHeight());
    g.OverlayPass(overlay_, w, h);
    DrawOverPicture.Raise();
    glBindVertexArray(0);
    EndPass(FramePhase::RenderOverlay);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace Quillway::Platform
