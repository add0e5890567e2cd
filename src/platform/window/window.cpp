#include "platform/window/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/core/kept_libraries.h"
#include "platform/core/log.h"
#include "platform/input/input_driver.h"
#include "platform/services/app_lifecycle.h"
#include "platform/services/social_sdk.h"

namespace Quillway::Platform {

namespace {

// Keys the game reads; others are ignored.
bool Translate(SDL_Keycode k, Key& out) {
    // For a key that is not listed, `out` is left unset, so callers must check the result first.
    switch (k) {
        case SDLK_LEFT: out = Key::Left; return true;
        case SDLK_RIGHT: out = Key::Right; return true;
        case SDLK_UP: out = Key::Up; return true;
        case SDLK_DOWN: out = Key::Down; return true;
        case SDLK_a: out = Key::A; return true;
        case SDLK_d: out = Key::D; return true;
        case SDLK_w: out = Key::W; return true;
        case SDLK_s: out = Key::S; return true;
        case SDLK_ESCAPE: out = Key::Escape; return true;
        case SDLK_p: out = Key::P; return true;
        default: return false;
    }
}

}  // namespace

Window::Window(Engine& engine) : engine_(engine) {
#ifndef __EMSCRIPTEN__
    // Without an explicit choice SDL tries Wayland first and complains on X11-only machines.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "x11", 0);
#endif
    const KeptLibraries driver;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("SDL video: ") + SDL_GetError();
        return;
    }
#ifdef __EMSCRIPTEN__
    // WebGL2, which SDL offers as OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    const char* contextName = "an OpenGL ES 3.0 (WebGL2) context";
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    const char* contextName = "an OpenGL 3.3 core context";
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the picture is drawn offscreen, then copied in

    // The authored size, shrunk to fit the display with some room for the desktop's panels; in a
    // page, the whole viewport (FitScreen then shapes the game's screen to it).
    authoredWidth_ = engine.ScreenWidth();
    authoredHeight_ = engine.ScreenHeight();
    int w = engine.ScreenWidth(), h = engine.ScreenHeight();
#ifdef __EMSCRIPTEN__
    w = std::max(1, EM_ASM_INT({ return window.innerWidth; }));
    h = std::max(1, EM_ASM_INT({ return window.innerHeight; }));
#else
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        float k = std::min(1.0f, std::min(static_cast<float>(usable.w) * 0.95f / static_cast<float>(w),
                                          static_cast<float>(usable.h) * 0.92f / static_cast<float>(h)));
        w = std::max(1, static_cast<int>(static_cast<float>(w) * k));
        h = std::max(1, static_cast<int>(static_cast<float>(h) * k));
    }
#endif
    window_ = SDL_CreateWindow("Quillway", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error_ = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error_ = std::string("cannot create ") + contextName + ": " + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return;
    }
    driver.Keep();
    SDL_GL_SetSwapInterval(1);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    Log::Info("Window opened: " + std::to_string(w) + "x" + std::to_string(h));
    FitScreen();
}

void Window::FitScreen() {
    const int dw = DrawableWidth(), dh = DrawableHeight();
    fittedWidth_ = dw;
    fittedHeight_ = dh;
    if (dw <= 0 || dh <= 0 || authoredWidth_ <= 0 || authoredHeight_ <= 0) return;
    const auto authoredHeight = static_cast<float>(authoredHeight_);
    float h = static_cast<float>(authoredWidth_) * static_cast<float>(dh) / static_cast<float>(dw);
    // Within a percent of the authored shape the picture keeps it (a window rounded to pixels).
    if (h < authoredHeight * 1.01f) h = authoredHeight;
    h = std::min(h, authoredHeight * kTallestAspect);
    engine_.SetScreenSize(authoredWidth_, static_cast<int>(std::lround(h)));

    // The page's safe-area insets (CSS pixels, as the window's size is) less the bars around the
    // picture, in screen pixels.
    ScreenInsets safe;
#ifdef __EMSCRIPTEN__
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Rect r = PictureRect();
    if (ww > 0 && wh > 0 && r.Width() > 0 && r.Height() > 0) {
        const float sx = static_cast<float>(dw) / static_cast<float>(ww),
                    sy = static_cast<float>(dh) / static_cast<float>(wh);
        const float kx = static_cast<float>(engine_.ScreenWidth()) / r.Width();
        const float ky = static_cast<float>(engine_.ScreenHeight()) / r.Height();
        auto inset = [](int side) {
            return static_cast<float>(
                EM_ASM_DOUBLE({ return Module.quillwaySafeInset ? Module.quillwaySafeInset($0) : 0; }, side));
        };
        safe.left = std::max(0.0f, inset(0) * sx - r.min.x) * kx;
        safe.bottom = std::max(0.0f, inset(1) * sy - r.min.y) * ky;
        safe.right = std::max(0.0f, inset(2) * sx - (static_cast<float>(dw) - r.max.x)) * kx;
        safe.top = std::max(0.0f, inset(3) * sy - (static_cast<float>(dh) - r.max.y)) * ky;
    }
#endif
    if (!(safe == engine_.SafeInsets())) engine_.SetSafeInsets(safe);
}

Window::~Window() {
    // The context goes before the window it was created for.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) {
        SDL_DestroyWindow(window_);
        // Balances the constructor's init. The constructor's failure paths do this themselves, so
        // it belongs inside the window check.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

bool Window::MakeCurrent() { return window_ && SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0; }

void Window::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// The size is asked for on each call, so a resize shows up at once; without a window it is 0,
// which gives an empty PictureRect.
int Window::DrawableWidth() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::DrawableHeight() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

Rect Window::Letterbox(int dw, int dh, int pw, int ph) {
    // Avoids dividing by zero; callers recognise the empty rectangle by its zero size.
    if (dw <= 0 || dh <= 0 || pw <= 0 || ph <= 0) return {};
    // The smaller ratio makes the whole picture fit. A 540 x 960 picture in a 1920 x 1080 drawable
    // gets k = 1.125, so it is 608 x 1080 (607.5 rounded) with its left edge at 656.
    float k =
        std::min(static_cast<float>(dw) / static_cast<float>(pw), static_cast<float>(dh) / static_cast<float>(ph));
    float w = std::round(static_cast<float>(pw) * k), h = std::round(static_cast<float>(ph) * k);
    // Rounding down keeps the corner on a whole pixel; when the spare space is odd, the extra
    // pixel goes to the right or the top.
    float x = std::floor((static_cast<float>(dw) - w) * 0.5f), y = std::floor((static_cast<float>(dh) - h) * 0.5f);
    return {{x, y}, {x + w, y + h}};
}

Rect Window::PictureRect() const {
    return Letterbox(DrawableWidth(), DrawableHeight(), engine_.ScreenWidth(), engine_.ScreenHeight());
}

// Goes from window units to drawable pixels, flips y, then rescales from the picture rectangle to
// the game's screen. With a 960 x 540 window, a 1920 x 1080 drawable and a 540 x 960 screen, (480,
// 270) becomes pixel (960, 540) and then (270, 480), the centre. Points over the bars are not
// clamped, so they fall below 0 or beyond the screen size.
Vec2 Window::WindowToScreen(float x, float y) const {
    if (!window_) return {x, y};
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Window coordinates may differ from drawable pixels on high-density screens.
    float sx = ww > 0 ? static_cast<float>(DrawableWidth()) / static_cast<float>(ww) : 1;
    float sy = wh > 0 ? static_cast<float>(DrawableHeight()) / static_cast<float>(wh) : 1;
    float px = x * sx, py = static_cast<float>(DrawableHeight()) - y * sy;  // bottom-left origin
    Rect r = PictureRect();
    // No picture to map into, for example with a zero-sized drawable; dividing by its size would
    // fail.
    if (r.Width() <= 0 || r.Height() <= 0) return {};
    return {(px - r.min.x) / r.Width() * static_cast<float>(engine_.ScreenWidth()),
            (py - r.min.y) / r.Height() * static_cast<float>(engine_.ScreenHeight())};
}

// Undoes the steps of WindowToScreen in reverse order, so the two must change together: with the
// sizes used there, (270, 480) leads back to (480, 270).
Vec2 Window::ScreenToWindow(Vec2 screen) const {
    if (!window_) return screen;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    float sx = ww > 0 ? static_cast<float>(DrawableWidth()) / static_cast<float>(ww) : 1;
    float sy = wh > 0 ? static_cast<float>(DrawableHeight()) / static_cast<float>(wh) : 1;
    Rect r = PictureRect();
    float px = r.min.x + screen.x / static_cast<float>(engine_.ScreenWidth()) * r.Width();
    float py = r.min.y + screen.y / static_cast<float>(engine_.ScreenHeight()) * r.Height();
    return {px / sx, (static_cast<float>(DrawableHeight()) - py) / sy};
}

void Window::SetShown(bool shown) {
    // Several SDL events can report the same change, such as minimised followed by hidden;
    // listeners are told once per real change.
    if (minimised_ == !shown) return;
    // Updated before anyone is notified, so a listener that reads Minimised() gets the new value.
    // The services hear of it before the Shown subscribers.
    minimised_ = !shown;
    if (auto* social = engine_.FindService<SocialSdk>()) social->NotifyShown(shown);
    engine_.Service<AppLifecycle>().NotifyShown(shown);
    Shown.Raise(shown);
}

void Window::Handle(const SDL_Event& e) {
    SdlEvents.Raise(e);
    // Stands ahead of the switch, so a capture can hold back any kind of event, including quit and
    // window events.
    if (capture_ && capture_(e)) return;
    InputDriver* input = engine_.FindService<InputDriver>();
    switch (e.type) {
        case SDL_QUIT:
            // Only records the request and tells listeners; the window stays open until its owner
            // acts.
            closeRequested_ = true;
            Closed.Raise();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                SetShown(false);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                     e.window.event == SDL_WINDOWEVENT_EXPOSED)
                SetShown(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Focus is tracked apart from visibility: a window can lose focus while still
                // shown, so SetShown is not involved here.
                if (input) input->HandleFocusLost();
                engine_.Service<AppLifecycle>().NotifyFocused(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                engine_.Service<AppLifecycle>().NotifyFocused(true);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL counts mouse buttons from 1 and the driver is given them from 0, so the left
            // button is passed as 0.
            if (input && e.button.which != SDL_TOUCH_MOUSEID)
                input->HandleMouse(e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                                   WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                                   e.button.button - 1);
            break;
        case SDL_MOUSEMOTION:
            if (input && e.motion.which != SDL_TOUCH_MOUSEID)
                input->HandleMouse(PointerAction::Move,
                                   WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            if (input) {
                // SDL gives finger positions as fractions of the window, while WindowToScreen
                // expects window units: 0.5 in a window 960 wide becomes 480.
                int ww = 0, wh = 0;
                SDL_GetWindowSize(window_, &ww, &wh);
                PointerAction a = e.type == SDL_FINGERDOWN
                                      ? PointerAction::Down
                                      : (e.type == SDL_FINGERUP ? PointerAction::Up : PointerAction::Move);
                input->HandleTouch(
                    a, static_cast<long long>(e.tfinger.fingerId),
                    WindowToScreen(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so a held key is reported down once. Translate comes last in
            // the condition, so k is set whenever HandleKey runs.
            if (Key k; input && !e.key.repeat && Translate(e.key.keysym.sym, k))
                input->HandleKey(k, e.type == SDL_KEYDOWN);
            break;
        default: break;
    }
}

void Window::PumpEvents() {
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    if (DrawableWidth() != fittedWidth_ || DrawableHeight() != fittedHeight_) FitScreen();
}

bool Window::WaitForEvent(double seconds) {
    if (!window_) return false;
    // The event is taken here: a wait that only peeks leaves SDL's poll sentinel ahead of it, and
    // the next pump would stop there without reading it.
    SDL_Event e;
    // The wait is cut to whole milliseconds: 0.25 becomes 250, and anything under 0.001 becomes 0,
    // a check without sleeping.
    if (SDL_WaitEventTimeout(&e, static_cast<int>(seconds * 1000.0)) != 1) return false;
    Handle(e);
    // Takes whatever else has queued up, so one wake handles the whole batch.
    PumpEvents();
    return true;
}

void Window::EndFrame(Engine&) { PumpEvents(); }

}  // namespace Quillway::Platform
