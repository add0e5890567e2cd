#pragma once
#include <functional>
#include <string>

#include "options.h"
#include "platform/engine/engine.h"

namespace Quillway::App {

// Plays the game in the desktop window: opens it (resizable, the picture letterboxed at the
// authored 9:16 aspect), loads the boot scene (or options.scene) and runs frames with the real
// frame time, at most 1/20 s a frame so that a stall does not turn into a jump, until the window
// is closed or, when options.frames >= 0, that many frames have run. Mouse, touch and keys reach
// the InputDriver, minimising or hiding the window tells the social layer, and haptic patterns
// rumble a connected game controller.
//
// The engine must have been created with headless = false. Returns the process exit code: 0 on a
// clean close, 1 when no window could be opened or a scene was refused.
//
// A caller that runs the frames itself (window autoplay) passes `frames`: called once per picture
// with the real seconds since the last one, it runs the engine's frames for it and returns false
// to end the run.
using WindowFrames = std::function<bool(Platform::Engine&, double realSeconds)>;
int RunWindow(Platform::Engine& engine, const Options& options, const WindowFrames& frames = {});

// The frame time handed to the engine for a measured real frame time.
float ClampFrameTime(double realSeconds);

// A picture's game time as `count` frames of equal length near `nominal` (one for a picture of
// about that length): game time follows real time evenly, never one frame then two.
struct FrameSplit {
    int count;
    float seconds;
};
FrameSplit SplitFrameTime(double gameSeconds, float nominal);

// Whether the picture may hold still: paused, or the menu or an end panel shown for a while (its
// count-up done), with nothing inspected or watched. Called once a frame with the real seconds
// since the start of the run. With no event for kIdleAfter on such a screen, the window and the
// page draw nothing and run the logic every kIdleFrameTime only, until an event wakes them.
class StillScreen {
public:
    static constexpr double kSettleSeconds = 1.5;
    static constexpr double kIdleAfter = 1.0;
    static constexpr double kIdleFrameTime = 0.25;
    bool operator()(Platform::Engine& engine, double now);

private:
    std::string panel_;
    double since_ = 0;
};

}  // namespace Quillway::App
