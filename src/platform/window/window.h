#pragma once
#include <functional>
#include <string>

#include "platform/core/event.h"
#include "platform/engine/engine.h"
#include "platform/math/vec2.h"
#include "platform/ui/rect.h"

union SDL_Event;
struct SDL_Window;

namespace Quillway::Platform {

// The desktop window: an SDL window with an OpenGL 3.3 core context, resizable, that shows the
// game's picture. The engine's screen follows the window's shape: a portrait window from 9:16
// to 9:21 is filled (the screen keeps the authored width and grows taller; the camera sees more
// above and below); beyond that range, landscape included, the picture is letterboxed at the
// nearest shape of it. In a page the interface keeps inside the page's safe-area insets.
//
// Events are read at the end of each frame, so input reaches the InputDriver queue in time for the
// next frame's input phase: mouse and touch are converted to the game's screen pixels ((0, 0) at
// the bottom left of the picture, bars excluded), SDL's mouse events synthesised from touches are
// dropped, keys are translated. Every raw SDL event also goes to the SdlEvents subscribers.
// Minimising and restoring raise Shown(false / true) and notify the social layer.
class Window : public EngineService {
public:
    explicit Window(Engine& engine);
    ~Window() override;

    // False when no window could be opened (no display); Error() says why.
    bool IsOpen() const { return window_ != nullptr; }
    const std::string& Error() const { return error_; }
    bool MakeCurrent();
    void Swap();
    SDL_Window* SdlWindow() const { return window_; }

    // Drawable size in pixels and the letterboxed rectangle of the picture in it (GL convention,
    // (0, 0) at the bottom left).
    int DrawableWidth() const;
    int DrawableHeight() const;
    Rect PictureRect() const;
    static Rect Letterbox(int drawableWidth, int drawableHeight, int pictureWidth, int pictureHeight);
    // Window pixels (top-left origin, as SDL reports them) to the game's screen pixels.
    Vec2 WindowToScreen(float x, float y) const;
    // The inverse: window coordinates (top-left origin) of a screen point.
    Vec2 ScreenToWindow(Vec2 screen) const;

    bool Minimised() const { return minimised_; }
    bool CloseRequested() const { return closeRequested_; }

    // Reads every pending event now (also called at the end of each frame).
    void PumpEvents();
    // While set, an event for which it returns true is seen by the SdlEvents subscribers only,
    // not by the game (a tool's panel under the mouse); nullptr lets every event through.
    void SetCapture(std::function<bool(const SDL_Event&)> capture) { capture_ = std::move(capture); }
    // Sleeps until an event comes or `seconds` have passed, then reads every pending event as
    // PumpEvents does; true when an event woke it.
    bool WaitForEvent(double seconds);

    Event<bool> Shown;                  // false when minimised or hidden, true when back
    Event<const SDL_Event&> SdlEvents;  // every event, raw
    Event<> Closed;                     // the user closed the window

    void EndFrame(Engine& engine) override;

    // How much taller than the authored screen a filled one may be: 21:9 over 16:9.
    static constexpr float kTallestAspect = (21.0f / 9.0f) / (16.0f / 9.0f);

private:
    // Shapes the engine's screen and its safe insets to the drawable (on opening and resizes).
    void FitScreen();
    void Handle(const SDL_Event& e);
    void SetShown(bool shown);

    Engine& engine_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    std::string error_;
    bool minimised_ = false;
    bool closeRequested_ = false;
    int authoredWidth_ = 0, authoredHeight_ = 0;
    int fittedWidth_ = -1, fittedHeight_ = -1;
    std::function<bool(const SDL_Event&)> capture_;
};

}  // namespace Quillway::Platform
