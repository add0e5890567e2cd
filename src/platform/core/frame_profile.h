#pragma once
#include <cstdint>
#include <string>

namespace Quillway::Platform {

// The phases of Engine::RunFrame as the profile splits them, in frame order.
enum class FramePhase : uint8_t {
    SceneLoad,       // 1. only when a load was requested
    Input,           // 2. services' begin-frame and widget routing
    FirstFrame,      // 3. first-frame steps
    PhysicsHooks,    // 4. physics-step hooks of behaviours, summed over the frame's steps
    PhysicsStep,     // 4. the world step itself, summed
    PhysicsReports,  // 4. contact and trigger reports, summed
    Update,          // 5.
    FrameTasks,      // 6.
    Animation,       // 7.
    LateUpdate,      // 8.
    // 9. the renderer's passes, in drawing order, each charged when it ends
    RenderCollect,
    RenderShadow,
    RenderOpaque,
    RenderLines,
    RenderTransparent,
    RenderSprites,  // sprites and particles
    RenderOverlay,
    Render,      // 9. what is left: resolving, reading back, showing in the window
    EndOfFrame,  // 10. destruction, module and service end-of-frame
    Count
};

// A per-phase wall-clock profile of the frame loop, for `--profile` and the benchmarks.
//
// Off by default; while off each hook is one branch on a flag and reads no clock. While on, the
// frame loop calls Mark(phase) after each phase, which charges the time since the previous mark
// to that phase. The last kCapacity frames are kept in a fixed ring (static storage), so a
// profiled frame allocates nothing. Main thread only.
class FrameProfile {
public:
    static constexpr int kCapacity = 8192;
    static constexpr int kPhaseCount = static_cast<int>(FramePhase::Count);

    static void Enable(bool on);
    static bool Enabled() { return enabled_; }
    // Forgets every recorded frame (not the enabled flag).
    static void Reset();

    // Frame loop hooks.
    static void BeginFrame() {
        if (enabled_) BeginFrameSlow();
    }
    static void Mark(FramePhase phase) {
        if (enabled_) MarkSlow(phase);
    }
    static void EndFrame() {
        if (enabled_) EndFrameSlow();
    }

    // Frames kept (at most kCapacity) and frames recorded since the last reset.
    static int Frames();
    static long long FramesRecorded() { return recorded_; }
    // The q-quantile (0..1, nearest rank) of one phase over the kept frames, in microseconds;
    // phase Count gives the whole frame.
    static double Percentile(FramePhase phase, double q);
    // One phase (Count: the whole frame) of a kept frame, `framesAgo` before the last one (0), in
    // microseconds; 0 for a frame no longer kept.
    static double Recent(int framesAgo, FramePhase phase);
    // Median and 99th percentile per phase and for the whole frame, as an aligned text table.
    static std::string Table(const std::string& title);
    static const char* PhaseName(FramePhase phase);

private:
    static void BeginFrameSlow();
    static void MarkSlow(FramePhase phase);
    static void EndFrameSlow();

    static inline bool enabled_ = false;
    static inline bool inFrame_ = false;
    static inline long long recorded_ = 0;
};

}  // namespace Quillway::Platform
