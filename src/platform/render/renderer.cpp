// The renderer service: its GL objects' lifetime (made on a worker or on the first frame) and the
// frame itself, as the list of passes in drawing order.
#include "platform/render/renderer.h"

#include <algorithm>
#include <optional>

#include "platform/core/frame_profile.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/math/mathf.h"
#include "platform/render/error_overlay.h"
#include "platform/render/font_atlas.h"
#include "platform/render/gl.h"
#include "platform/render/gl_headless_context.h"
#include "platform/render/light.h"
#include "platform/render/renderer_impl.h"
#include "platform/scene/camera.h"
#include "platform/window/window.h"

namespace Quillway::Platform {

namespace {

const Color4 kDefaultSun{1.0f, 0.95f, 0.85f, 1};
const Color4 kDefaultAmbient{0.5f, 0.55f, 0.64f, 1};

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
    v.viewProj = Mat4::Perspective(camera->VerticalFieldOfView(), static_cast<float>(w) / static_cast<float>(h),
                                   camera->nearClip, camera->farClip) *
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

}  // namespace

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
    // The world at its drawn poses (bodies between their steps, docs/platform/physics.md); the
    // overlay and what draws over the picture (the inspector edits transforms) see the true ones.
    std::optional<DrawnPoses::Scope> drawn;
    if (scene) drawn.emplace(scene->PrepareDrawnPoses());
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
    drawn.reset();
    // The screen overlay is drawn over the finished picture: its text and shapes are made smooth
    // already.
    g.picture.Finish();
    EndPass(FramePhase::Render);

    overlay_.Clear();
    if (camera) {
        debugLines_.Clear();
        DrawDebugLines.Raise(debugLines_);
        debugLines_.Paint(overlay_, view.viewProj, w, h);
    }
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

}  // namespace Quillway::Platform
