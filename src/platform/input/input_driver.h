#pragma once
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/math/vec2.h"

namespace Quillway::Platform {

class InputRecorder;

// Keys the game reads, already translated from the window's key codes.
enum class Key { Left, Right, Up, Down, A, D, W, S, Escape, P };
inline constexpr int kKeyCount = 10;

enum class PointerAction { Down, Move, Up };

// The single pointer (the mouse, or the first finger on a touch screen) and the keyboard axes.
//
// Input is fed from two sides: the window (HandleMouse / HandleTouch / HandleKey, many events per
// frame) and headless drivers such as tests, autoplay and input scripts (Press / MoveTo / Release).
// Everything is queued and applied at the start of the next frame (frame phase 2, before widgets
// see it), so all code of one frame reads the same pointer state. Pointer events are applied one
// per frame, in order, so a press and its release are never seen in the same frame; consecutive
// window motion events are merged so that a moving mouse does not build a backlog.
//
// Positions are screen pixels with (0, 0) at the bottom left.
class InputDriver : public EngineService {
public:
    explicit InputDriver(Engine& engine);

    // Pointer state of the current frame.
    Vec2 PointerPosition() const { return position_; }
    bool PointerHeld() const { return held_; }
    bool PointerDownThisFrame() const { return down_; }
    bool PointerUpThisFrame() const { return up_; }
    Vec2 PointerPressPosition() const { return pressPosition_; }
    // Movement during this frame (the applied event's position minus the last frame's position).
    Vec2 PointerDelta() const { return position_ - previousPosition_; }
    int PointerButton() const { return button_; }

    // Headless driving: queued, one event applied per frame step.
    void Press(Vec2 px, int button = 0);
    void MoveTo(Vec2 px);
    void Release();
    bool HasPendingEvents() const { return !queue_.empty(); }
    void ClearPending() { queue_.clear(); }

    // Entry points for the window (values already converted to bottom-left pixels).
    void HandleMouse(PointerAction action, Vec2 px, int button = 0);
    // Only the first finger down drives the pointer until it is lifted; other fingers are ignored.
    void HandleTouch(PointerAction action, long long fingerId, Vec2 px);
    void HandleKey(Key key, bool down);
    // The window lost focus: keys and the pointer are let go (queued like any other input).
    void HandleFocusLost();

    // Named axes in -1..1: "Horizontal" (left/right arrows, A/D) and "Vertical" (up/down, W/S),
    // plus whatever on-screen widgets publish this frame. A test value, while set, wins over both.
    float GetAxis(std::string_view name) const;
    void SetAxisForTest(const std::string& name, float value);
    void ClearAxisForTest(const std::string& name);
    bool KeyHeld(Key key) const;
    // True in the one frame in which the key went down.
    bool KeyPressedThisFrame(Key key) const { return pressed_[static_cast<int>(key)]; }
    // On-screen widgets add their values here each frame (cleared at the start of every frame).
    void AddVirtualAxis(const std::string& name, float value);

    // The scene modules that route this input to widgets live in a layer above; each registers
    // here at static initialisation and is made for every scene once a driver exists.
    using RouterMaker = void (*)(Scene&);
    static bool AddRouter(RouterMaker make);

    // Every call above (pointer, keys, focus) and each frame's time step also go to the recorder
    // while one is set (--record); nullptr stops it. The recorder outlives its use here.
    void SetRecorder(InputRecorder* recorder) { recorder_ = recorder; }

    void BeginFrame(Engine& engine) override;
    void OnSceneLoaded(Engine& engine, Scene& scene) override;

private:
    enum class Kind { Press, Move, Release };
    struct PointerStep {
        Kind kind;
        Vec2 position;
        int button = 0;
        bool fromWindow = false;  // window motion may be merged with the next one
        bool hasPosition = true;  // a release without one happens where the pointer is then
    };
    struct KeyStep {
        Key key;
        bool down;
    };
    enum class Owner { None, Mouse, Touch };

    void Apply(const PointerStep& step);
    void QueueWindowMove(Vec2 px);

    std::deque<PointerStep> queue_;
    std::deque<KeyStep> keyQueue_;
    Vec2 position_{}, previousPosition_{}, pressPosition_{};
    bool held_ = false, down_ = false, up_ = false;
    int button_ = 0;
    // Which window source owns the pointer, as of the events queued so far.
    Owner owner_ = Owner::None;
    long long finger_ = 0;
    int mouseButton_ = 0;
    bool keys_[kKeyCount] = {};
    bool pressed_[kKeyCount] = {};
    std::map<std::string, float, std::less<>> virtualAxes_, testAxes_;
    InputRecorder* recorder_ = nullptr;
};

}  // namespace Quillway::Platform
