#pragma once

namespace Quillway::Platform {

// Game time. The frame time is the real (or, headless, fixed) frame time times the time scale,
// so everything that counts game time stands still while the scale is 0.
//
// Pause and slow motion are factors on top of the time scale, kept apart from it: the frame time
// uses scale x pause x slow motion, while TimeScale() still reads what the level flow set, so a
// paused game stays paused when the flow sets the scale to 1 and the flow's 0 stays a 0.
class Time {
public:
    static float DeltaTime() { return deltaTime_; }
    static float UnscaledDeltaTime() { return unscaledDeltaTime_; }
    static float FixedDeltaTime() { return fixedDeltaTime_; }
    static float TimeScale() { return timeScale_; }
    static double GameTime() { return gameTime_; }
    static long long FrameCount() { return frameCount_; }
    // The game time the physics has stepped to: the end of the last step (of the running one,
    // during a step). GameTime() runs ahead of it by less than a step.
    static double FixedTime() { return fixedTime_; }
    static void SetFixedTime(double t) { fixedTime_ = t; }

    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    static float PauseFactor() { return pauseFactor_; }
    static void SetPauseFactor(float factor) { pauseFactor_ = factor < 0 ? 0 : factor; }
    static float SlowMotionFactor() { return slowMotionFactor_; }
    static void SetSlowMotionFactor(float factor) { slowMotionFactor_ = factor < 0 ? 0 : factor; }
    static float EffectiveTimeScale() { return timeScale_ * pauseFactor_ * slowMotionFactor_; }
    static void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step; }
    // The next frame runs as if `realDelta` real seconds had passed, whatever the window's frame
    // took: a tool's single step of a paused game is one 60 Hz frame. One frame only.
    static void RunNextFrameAs(float realDelta) { stepDelta_ = realDelta < 0 ? 0 : realDelta; }

    // Called by the frame loop at the start of each frame.
    static void BeginFrame(float realDelta) {
        if (stepDelta_ >= 0) realDelta = stepDelta_;
        stepDelta_ = -1;
        unscaledDeltaTime_ = realDelta;
        deltaTime_ = realDelta * EffectiveTimeScale();
        gameTime_ += deltaTime_;
        ++frameCount_;
    }
    static void Reset() {
        deltaTime_ = unscaledDeltaTime_ = 0;
        timeScale_ = 1;
        pauseFactor_ = slowMotionFactor_ = 1;
        fixedDeltaTime_ = 0.02f;
        stepDelta_ = -1;
        gameTime_ = fixedTime_ = 0;
        frameCount_ = 0;
    }
    // For unit tests of plain objects that read the frame time without a frame loop.
    static void SetDeltaTimeForTest(float dt) { deltaTime_ = dt; }

private:
    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline float timeScale_ = 1;
    static inline float pauseFactor_ = 1;
    static inline float slowMotionFactor_ = 1;
    static inline float stepDelta_ = -1;  // RunNextFrameAs's frame time, -1 when none is asked
    static inline double gameTime_ = 0;
    static inline double fixedTime_ = 0;
    static inline long long frameCount_ = 0;
};

}  // namespace Quillway::Platform
