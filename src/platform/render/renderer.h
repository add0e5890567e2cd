#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/event.h"
#include "platform/engine/engine.h"
#include "platform/math/color4.h"
#include "platform/render/debug_lines.h"
#include "platform/render/overlay_painter.h"

namespace Quillway::Platform {

class Camera;
class GlHeadlessContext;
class Window;

// The pixels of one rendered frame, RGBA8, `width` x `height`. At(x, y) reads screen pixels with
// (0, 0) at the bottom left, the convention of the pointer and of Camera::WorldToScreenPoint.
struct CapturedFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the top, as image files store them
    Color4 At(int x, int y) const;
    bool Empty() const { return rgba.empty(); }
};

// Meshes one pass of a frame drew and left out as unseen, and the instanced draw calls that drew
// them.
struct RenderPassCounts {
    int drawn = 0, culled = 0, calls = 0;
};
struct RenderStats {
    RenderPassCounts shadow;                // casters in the sun's view
    RenderPassCounts main;                  // opaque and transparent meshes in the camera's view
    int shadowWidth = 0, shadowHeight = 0;  // texels of the shadow map the sun's box used
};

// Draws the active scene with OpenGL 3.3 core, in frame phase 9: lit low-poly meshes under the
// scene's sun with a shadow map, line ribbons, sprites, particles, then the screen overlay (the
// canvases' widgets and whatever DrawOverlay subscribers add). The same code draws into the window
// (when the engine is not headless) or into an offscreen framebuffer through EGL without any
// display. Frames always render at the engine's screen size; the window letterboxes that picture.
//
// Headless, a frame is rendered only when something asks for it (a screenshot request or a
// capture); otherwise phase 9 costs nothing and no GL context is ever created.
class Renderer : public EngineService {
public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;

    // Whether GL works here; the reason is logged once and kept in LastError() otherwise.
    bool Available();
    // For a run that is going to render: starts baking the fonts and, headless, making the GL
    // context and the renderer's GL objects on worker threads, while the game boots. The first
    // rendered frame takes them over (and waits for them if they are not ready yet); without this
    // call they are made on that frame.
    void Prepare();
    const std::string& LastError() const { return error_; }

    // Renders the active scene now (outside the frame loop too) and returns its pixels.
    CapturedFrame Capture();
    // The same into a frame whose storage is reused (no allocation once it has the size).
    void Capture(CapturedFrame& into);
    // Renders the active scene now and writes a PNG; false (logged) when it cannot.
    bool CaptureToPng(const std::filesystem::path& path);
    // Writes a PNG of the next frame's rendering phase.
    void RequestScreenshot(std::filesystem::path path);
    bool ScreenshotPending() const { return !pendingShots_.empty(); }
    // Requested pictures that could not be written (each logged with its path and reason).
    int FailedScreenshots() const { return failedShots_; }
    static bool WritePng(const std::filesystem::path& path, const CapturedFrame& frame);

    // Raised while a frame with a camera is drawn, before the widgets: tools add world-space lines
    // (gizmos), painted over the scene and under the interface.
    Event<DebugLines&> DrawDebugLines;
    // Raised while a frame is drawn, after the widgets: code adds overlay shapes here.
    Event<OverlayPainter&> DrawOverlay;
    // Raised last while a frame is drawn, with the picture's framebuffer bound at the screen
    // size: tools that draw with GL of their own (the inspector) draw over everything here.
    Event<> DrawOverPicture;

    int FramesRendered() const { return framesRendered_; }
    // Whether phase 9 draws into the window (on by default). A loop that runs several frames per
    // picture it shows turns it off for all but the last; screenshots are taken either way.
    void SetDrawsToWindow(bool on) { drawsToWindow_ = on; }
    // Multisampling of the offscreen picture (1 = off); takes effect on the next frame.
    void SetSamples(int samples) { samples_ = samples < 1 ? 1 : samples; }
    int Samples() const { return samples_; }
    // With one sample: whether an edge filter smooths the scene's stairs (on by default: it looks
    // like 4 samples at a fraction of their cost on a software GL).
    void SetEdgeFilter(bool on) { edgeFilter_ = on; }

    // Whether meshes outside the camera's (and the sun's) view are left out; on by default. Off,
    // the picture is the same, only slower: the tests compare the two.
    void SetCulling(bool on) { culling_ = on; }
    // What the last drawn frame's passes drew and left out.
    const RenderStats& LastStats() const { return stats_; }
    // The meshes the last frame's opaque and transparent passes drew, as triangles in clip space
    // (x, y, z, w per corner): what a floor program draws to price the same picture.
    std::vector<float> LastMeshTriangles() const;

    // Phase 9, in named passes (collect, shadow, opaque, lines, transparent, sprites and particles,
    // overlay), each charged to the frame profile.
    void Render(Engine& engine, Scene& scene) override;

    struct Gpu;  // GL objects, alive while a context is

private:
    bool EnsureGpu();
    void AdoptPrepared();
    void DrawScene(Scene* scene);
    void PresentToWindow();
    void ReadBack(CapturedFrame& into);

    Engine& engine_;
    Window* window_ = nullptr;
    std::unique_ptr<GlHeadlessContext> headless_;  // without a window: a hold on the offscreen context
    std::unique_ptr<Gpu> gpu_;
    bool triedGpu_ = false;
    std::thread preparing_;
    std::unique_ptr<Gpu> preparedGpu_;  // handed over by the worker when it ends
    std::string error_;
    std::vector<std::filesystem::path> pendingShots_;
    int failedShots_ = 0;
    OverlayPainter overlay_;
    DebugLines debugLines_;
    int framesRendered_ = 0;
    int samples_ = 1;
    bool edgeFilter_ = true;
    bool drawsToWindow_ = true;
    bool culling_ = true;
    RenderStats stats_;
};

}  // namespace Quillway::Platform
