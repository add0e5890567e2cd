#pragma once

namespace Quillway::Platform {

// Game time. The frame time is the real (or, headless, fixed) frame time times the time scale,
// so everything that counts game time stands still while the scale is 0.
class Time {
public:
    static float DeltaTime() { return deltaTime_; }
    static float UnscaledDeltaTime() { return unscaledDeltaTime_; }
    static float FixedDeltaTime() { return fixedDeltaTime_; }
    static float TimeScale() { return timeScale_; }
    static double GameTime() { return gameTime_; }
    static long long FrameCount() { return frameCount_; }

    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    static void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step; }

    // Called by the frame loop at the start of each frame.
    static void BeginFrame(float realDelta) {
        unscaledDeltaTime_ = realDelta;
        deltaTime_ = realDelta * timeScale_;
        gameTime_ += deltaTime_;
        ++frameCount_;
    }
    static void Reset() {
        deltaTime_ = unscaledDeltaTime_ = 0;
        timeScale_ = 1;
        fixedDeltaTime_ = 0.02f;
        gameTime_ = 0;
        frameCount_ = 0;
    }
    // For unit tests of plain objects that read the frame time without a frame loop.
    static void SetDeltaTimeForTest(float dt) { deltaTime_ = dt; }

private:
    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline float timeScale_ = 1;
    static inline double gameTime_ = 0;
    static inline long long frameCount_ = 0;
};

}  // namespace Quillway::Platform
