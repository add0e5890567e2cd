// The frame's passes, each beside the GL state it sets; Renderer::DrawScene runs them in order.
#include "platform/core/scene.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/sprite_renderer.h"

namespace Quillway::Platform {

namespace {

Color4 Times(Color4 a, Color4 b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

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

}  // namespace Quillway::Platform
