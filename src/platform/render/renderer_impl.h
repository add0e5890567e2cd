#pragma once
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/texture.h"
#include "platform/math/color4.h"
#include "platform/math/vec3.h"
#include "platform/render/gl.h"
#include "platform/render/gl_program.h"
#include "platform/render/mat4.h"
#include "platform/render/picture_targets.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shadow_reach.h"
#include "platform/render/world_batch.h"

// The renderer's inside, shared by the render folder's own files and included from nowhere else.

namespace Quillway::Platform {

class Camera;
class MeshRenderer;
class Renderable;
class Scene;

constexpr int kShadowMapSize = 2048;
constexpr float kShadowRadius = 28.0f;  // the farthest the shadows reach from the camera's focus
constexpr float kFogStart = 45.0f, kFogEnd = 160.0f;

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

// Fits the sun's box of the shadow map to what the camera sees.
void FitShadowBox(const Camera& cam, FrameView& v);

// The renderer's GL objects and the frame's draw lists, alive while a context is: Build makes them
// in the current context, the destructor frees them in it. Each job sits in a file of its own:
// the cache of uploaded meshes, textures and programs (gpu_cache.cpp), the draw lists
// (draw_lists.cpp), the shadow map (shadow_map.cpp) and the passes (render_passes.cpp);
// Renderer::DrawScene runs them in the frame's order.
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

    static std::unique_ptr<Gpu> Build(std::string& error);
    ~Gpu();

    // The resource cache: meshes and textures uploaded on first use and kept.
    const GpuMesh& Mesh(const PrimitiveMesh& mesh);
    static void BoundMesh(const PrimitiveMesh& mesh, GpuMesh& g);
    void PointInstances(int first);
    GLuint TextureId(const Texture* t) { return Tex(t).id; }
    const GpuTexture& Tex(const Texture* t);
    void PurgeTextures();
    void UploadStream(const std::vector<WorldBatch::Vertex>& v);
    static std::unique_ptr<Texture> MakeDot();

    // The draw lists.
    void Collect(Scene& scene, const FrameView& v, bool cull, RenderStats& stats);
    void Group(const std::vector<MeshItem>& items, bool depthOnly, bool merge, std::vector<DrawGroup>& groups);
    DrawGroup KindOf(const MeshItem& item, bool depthOnly);
    size_t InsertBesideItsKind(std::vector<DrawGroup>& groups, const DrawGroup& kind);
    void UploadInstances();

    // The shadow map.
    bool BuildShadowMap();
    void FindShadowReach(const FrameView& v);
    void WorldBox(const MeshItem& item, Vec3& lo, Vec3& hi);

    // The passes.
    void ShadowPass(const FrameView& v);
    void SetLitFrame(GlProgram& program, const FrameView& v);
    void DrawLit(GlProgram& program, const DrawGroup& g, bool shadows);
    void DrawInstances(const DrawGroup& g);
    void DrawBatch(bool shadows);
    void MarkShadowReach(const FrameView& v);
    GlProgram& ProgramOf(const DrawGroup& g, bool shadows, bool sunlit);
    void DrawOpaque(const FrameView& v, bool backdrop, bool sunlit);
    void OpaquePass(const FrameView& v);
    void LinesPass(Scene& scene, const FrameView& v);
    void TransparentPass(const FrameView& v);
    void SpritesPass(Scene& scene, const FrameView& v);
    void OverlayPass(const OverlayPainter& overlay, int w, int h);
};

}  // namespace Quillway::Platform
