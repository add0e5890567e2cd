#include "drawn_frame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "allocation_counter.h"
#include "level_session.h"
#include "malloc_counter.h"
#include "platform/core/frame_profile.h"
#include "platform/render/gl.h"
#include "platform/render/gl_headless_context.h"
#include "platform/render/gl_program.h"
#include "platform/render/picture_targets.h"
#include "platform/render/renderer.h"

namespace Quillway::Bench {

using namespace Platform;

namespace {

constexpr FramePhase kPasses[] = {
    FramePhase::RenderCollect,     FramePhase::RenderShadow,  FramePhase::RenderOpaque,  FramePhase::RenderLines,
    FramePhase::RenderTransparent, FramePhase::RenderSprites, FramePhase::RenderOverlay, FramePhase::Render};
constexpr int kProfiledFrames = 20;
constexpr const char* kPassKeys[] = {"collect",     "shadow",  "opaque",  "lines",
                                     "transparent", "sprites", "overlay", "resolve_read"};

// CPU time of the whole process (the software GL's threads included), in milliseconds: the work a
// frame costs, less swayed by other load on the machine than its wall-clock time.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::unique_ptr<LevelSession> InTheDrive(int number, const std::string& scene) {
    auto session = std::make_unique<LevelSession>(number);
    if (!session->ReachLevel(scene)) return nullptr;
    for (int i = 0; i < 400; ++i)
        if (!session->Frame()) return nullptr;
    return session;
}

// The shipped anti-aliasing unless the run asks for another, to compare them:
// QW_BENCH_SAMPLES=4 QW_BENCH_EDGE_FILTER=0 (QW_BENCH_SHOTS=DIR writes each level's picture).
void Configure(Renderer& renderer) {
    if (const char* e = std::getenv("QW_BENCH_SAMPLES")) renderer.SetSamples(std::atoi(e));
    if (const char* e = std::getenv("QW_BENCH_EDGE_FILTER")) renderer.SetEdgeFilter(std::atoi(e) != 0);
}

// One drawn and read-back frame, charged pass by pass to the profile.
void ProfiledCapture(Renderer& renderer, CapturedFrame& f) {
    FrameProfile::BeginFrame();
    renderer.Capture(f);
    FrameProfile::Mark(FramePhase::Render);
    FrameProfile::EndFrame();
    benchmark::DoNotOptimize(f.rgba.data());
}

// Allocations per frame over a run of frames: ours (operator new, which our code allocates
// through) and the rest of the process's mallocs, the GL driver's (its worker threads' too).
class FrameAllocations {
public:
    FrameAllocations() : news_(Allocations()), mallocs_(MallocCalls()) {}
    void Report(benchmark::State& state) const {
        const auto frames = static_cast<double>(state.iterations());
        const long long news = Allocations() - news_, mallocs = MallocCalls() - mallocs_;
        state.counters["allocations_ours"] = static_cast<double>(news) / frames;
        state.counters["allocations_gl"] = static_cast<double>(mallocs - news) / frames;
    }

private:
    long long news_, mallocs_;
};

// The level 400 frames into its drive, drawn again and again as the game draws it headless (the
// shipped 540 x 960 picture, one sample and the edge filter), read back each time.
void DrawnFrame(benchmark::State& state, int number, std::string scene) {
    auto session = InTheDrive(number, scene);
    if (!session || !session->GetEngine().Service<Renderer>().Available()) {
        state.SkipWithError("no level or no GL");
        return;
    }
    Renderer& renderer = session->GetEngine().Service<Renderer>();
    Configure(renderer);
    if (const char* e = std::getenv("QW_BENCH_SHOTS")) renderer.CaptureToPng(std::string(e) + "/" + scene + ".png");
    // Uploads every mesh and texture and sizes every list before timing; the software GL compiles
    // the variants of its shaders over the first three frames.
    CapturedFrame frame;
    for (int i = 0; i < 3; ++i) renderer.Capture(frame);
    // Timed as the game draws: without the profile, whose waits after each pass would keep the
    // GL from overlapping them.
    const bool trace = std::getenv("QW_BENCH_ALLOC_TRACE") != nullptr;
    if (trace) StartAllocationTrace();
    const double cpu = ProcessCpuMs();
    const FrameAllocations allocations;
    for (auto _ : state) {
        renderer.Capture(frame);
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    allocations.Report(state);
    state.counters["process_cpu_ms"] = (ProcessCpuMs() - cpu) / static_cast<double>(state.iterations());
    if (trace) StopAllocationTrace();
    // Then pass by pass, each waiting for its own work.
    FrameProfile::Enable(true);
    FrameProfile::Reset();
    for (int i = 0; i < kProfiledFrames; ++i) ProfiledCapture(renderer, frame);
    for (size_t i = 0; i < std::size(kPasses); ++i)
        state.counters[std::string(kPassKeys[i]) + "_us"] = FrameProfile::Percentile(kPasses[i], 0.5);
    FrameProfile::Enable(false);
    const RenderStats& s = renderer.LastStats();
    state.counters["main_drawn"] = s.main.drawn;
    state.counters["main_culled"] = s.main.culled;
    state.counters["shadow_drawn"] = s.shadow.drawn;
    state.counters["shadow_culled"] = s.shadow.culled;
    state.counters["main_calls"] = s.main.calls;
    state.counters["shadow_calls"] = s.shadow.calls;
    state.counters["shadow_map_width"] = s.shadowWidth;
    state.counters["shadow_map_height"] = s.shadowHeight;
    state.counters["triangles"] = static_cast<double>(renderer.LastMeshTriangles().size() / 12);
}

constexpr const char* kFloorVertex = R"(layout(location = 0) in vec4 aPos;
void main() { gl_Position = aPos; }
)";
constexpr const char* kFloorFragment = R"(out vec4 oColor;
void main() { oColor = vec4(0.5, 0.6, 0.7, 1.0); }
)";

// The floor of a drawn frame: the same mesh triangles at the same size and sample count as the
// game draws them, in one pass with the cheapest shader (no lighting, no shadow map, no texture,
// no edge filter), resolved and read back.
void DrawnFrameFloor(benchmark::State& state, int number, std::string scene) {
    auto session = InTheDrive(number, scene);
    Renderer* renderer = session ? &session->GetEngine().Service<Renderer>() : nullptr;
    if (renderer) Configure(*renderer);
    GlHeadlessContext gl;  // the renderer's own, which it holds as long as the session lives
    if (!renderer || !renderer->Available() || renderer->Capture().Empty() || !gl.MakeCurrent()) {
        state.SkipWithError("no level or no GL");
        return;
    }
    const std::vector<float> tris = renderer->LastMeshTriangles();
    const int w = session->GetEngine().ScreenWidth(), h = session->GetEngine().ScreenHeight();
    std::string error;
    GlProgram program;
    if (!program.Build(kFloorVertex, kFloorFragment, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(float)), tris.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    {
        PictureTargets targets;
        if (!targets.Ensure(w, h, renderer->Samples(), false, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        const double cpu = ProcessCpuMs();
        for (auto _ : state) {
            glBindFramebuffer(GL_FRAMEBUFFER, targets.SceneTarget());
            glViewport(0, 0, w, h);
            glEnable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glClearColor(0.5f, 0.7f, 0.9f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            program.Use();
            glBindVertexArray(vao);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(tris.size() / 4));
            targets.Finish();
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            benchmark::DoNotOptimize(pixels.data());
        }
        state.counters["process_cpu_ms"] = (ProcessCpuMs() - cpu) / static_cast<double>(state.iterations());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    state.counters["triangles"] = static_cast<double>(tris.size() / 12);
}

}  // namespace

void RegisterDrawnFrameBenchmarks(const std::vector<std::string>& levels) {
    for (size_t i = 0; i < levels.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        benchmark::RegisterBenchmark(("DrawnFrame/" + levels[i]).c_str(), DrawnFrame, n, levels[i])
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        benchmark::RegisterBenchmark(("DrawnFrameFloor/" + levels[i]).c_str(), DrawnFrameFloor, n, levels[i])
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    }
}

}  // namespace Quillway::Bench
