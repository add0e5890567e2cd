/*
 * Turns window events and scripted calls into one pointer and key state that holds still for a
 * frame. The entry points record each call, then queue it; for the window's events they also
 * decide at once whether mouse or finger owns the pointer. BeginFrame empties the key queue but
 * takes a single pointer step, which Apply turns into the held, down and up flags. It also zeroes
 * the axes that widgets publish and has the registered makers called for the active scene.
 */
#include "platform/input/input_driver.h"

#include <algorithm>
#include <vector>

#include "platform/core/time.h"
#include "platform/input/input_script.h"

namespace Quillway::Platform {

InputDriver::InputDriver(Engine&) {}

namespace {
using Step = InputScript::Step;
using StepKind = InputScript::Kind;

Step Recorded(StepKind kind, Vec2 px = {}, int button = 0, long long finger = 0) {
    Step s;
    s.kind = kind;
    s.position = px;
    s.button = button;
    s.finger = finger;
    return s;
}

// Up leaves the switch by break, so the final return serves it and every path returns a value.
StepKind ForAction(PointerAction action, bool touch) {
    switch (action) {
        case PointerAction::Down: return touch ? StepKind::TouchDown : StepKind::MouseDown;
        case PointerAction::Move: return touch ? StepKind::TouchMove : StepKind::MouseMove;
        case PointerAction::Up: break;
    }
    return touch ? StepKind::TouchUp : StepKind::MouseUp;
}
}  // namespace

void InputDriver::Press(Vec2 px, int button) {
    // Recorded as called, before any queueing, so a replay passes through the same rules again.
    if (recorder_) recorder_->Note(Recorded(StepKind::Press, px, button));
    queue_.push_back({Kind::Press, px, button});
}
void InputDriver::MoveTo(Vec2 px) {
    if (recorder_) recorder_->Note(Recorded(StepKind::Move, px));
    queue_.push_back({Kind::Move, px});
}
void InputDriver::Release() {
    if (recorder_) recorder_->Note(Recorded(StepKind::Release));
    // The last false says that the step has no position: the pointer is let go wherever it is when
    // the step is applied.
    queue_.push_back({Kind::Release, {}, 0, false, false});
}

void InputDriver::QueueWindowMove(Vec2 px) {
    // Only a window move at the very end of the queue is overwritten. Move, move, press, move
    // leaves three steps, so the press keeps its place in the order. Moves from MoveTo are not
    // merged and take a frame each.
    if (!queue_.empty() && queue_.back().kind == Kind::Move && queue_.back().fromWindow) {
        queue_.back().position = px;
        return;
    }
    queue_.push_back({Kind::Move, px, 0, true});
}

void InputDriver::HandleMouse(PointerAction action, Vec2 px, int button) {
    if (recorder_) recorder_->Note(Recorded(ForAction(action, false), px, button));
    switch (action) {
        case PointerAction::Move:
            // A finger owns the pointer: the mouse must not drag it elsewhere.
            if (owner_ != Owner::Touch) QueueWindowMove(px);
            break;
        case PointerAction::Down:
            // While a button or finger holds the pointer, another press is ignored, and so is its
            // later release.
            if (owner_ != Owner::None) break;
            owner_ = Owner::Mouse;
            mouseButton_ = button;
            queue_.push_back({Kind::Press, px, button});
            break;
        case PointerAction::Up:
            // Only the button that took the pointer gives it back. With left held, a right click
            // changes nothing.
            if (owner_ != Owner::Mouse || button != mouseButton_) break;
            owner_ = Owner::None;
            queue_.push_back({Kind::Release, px});
            break;
    }
}

void InputDriver::HandleTouch(PointerAction action, long long fingerId, Vec2 px) {
    if (recorder_) recorder_->Note(Recorded(ForAction(action, true), px, 0, fingerId));
    switch (action) {
        case PointerAction::Down:
            if (owner_ != Owner::None) break;
            owner_ = Owner::Touch;
            finger_ = fingerId;
            queue_.push_back({Kind::Press, px, 0});
            break;
        case PointerAction::Move:
            if (owner_ == Owner::Touch && finger_ == fingerId) QueueWindowMove(px);
            break;
        case PointerAction::Up:
            if (owner_ != Owner::Touch || finger_ != fingerId) break;
            // Ownership ends when the event is queued, not when it is applied, so a new press can
            // be queued behind this release in the same frame.
            owner_ = Owner::None;
            queue_.push_back({Kind::Release, px});
            break;
    }
}

void InputDriver::HandleKey(Key key, bool down) {
    if (recorder_) {
        Step s = Recorded(down ? StepKind::KeyDown : StepKind::KeyUp);
        s.key = key;
        recorder_->Note(s);
    }
    keyQueue_.push_back({key, down});
}

void InputDriver::HandleFocusLost() {
    if (recorder_) recorder_->Note(Recorded(StepKind::FocusLost));
    // Counts through the enum by value, so Key must stay contiguous from 0 and kKeyCount must
    // match it. Letting go of a key that is up has no effect.
    for (int k = 0; k < kKeyCount; ++k) keyQueue_.push_back({static_cast<Key>(k), false});
    if (owner_ != Owner::None) {
        owner_ = Owner::None;
        queue_.push_back({Kind::Release, {}, 0, false, false});
    }
}

bool InputDriver::KeyHeld(Key key) const { return keys_[static_cast<int>(key)]; }

// Opposite keys cancel out to 0. Right held with a widget's 0.5 gives 1.5, clamped to 1. An
// unknown name gives 0.
float InputDriver::GetAxis(std::string_view name) const {
    if (auto it = testAxes_.find(name); it != testAxes_.end()) return it->second;
    float v = 0;
    if (name == "Horizontal")
        v = (KeyHeld(Key::Right) || KeyHeld(Key::D) ? 1.0f : 0.0f) -
            (KeyHeld(Key::Left) || KeyHeld(Key::A) ? 1.0f : 0.0f);
    else if (name == "Vertical")
        v = (KeyHeld(Key::Up) || KeyHeld(Key::W) ? 1.0f : 0.0f) - (KeyHeld(Key::Down) || KeyHeld(Key::S) ? 1.0f : 0.0f);
    if (auto it = virtualAxes_.find(name); it != virtualAxes_.end()) v += it->second;
    return std::clamp(v, -1.0f, 1.0f);
}

void InputDriver::SetAxisForTest(const std::string& name, float value) {
    testAxes_[name] = std::clamp(value, -1.0f, 1.0f);
}
void InputDriver::ClearAxisForTest(const std::string& name) { testAxes_.erase(name); }
// Values add up, so two widgets may share an axis; GetAxis clamps the sum.
void InputDriver::AddVirtualAxis(const std::string& name, float value) { virtualAxes_[name] += value; }

void InputDriver::Apply(const PointerStep& step) {
    switch (step.kind) {
        case Kind::Press:
            position_ = step.position;
            // A second press while held (a script slip, a lost release) is only a move.
            if (held_) break;
            held_ = down_ = true;
            pressPosition_ = step.position;
            button_ = step.button;
            // A finger lands without dragging: the press carries no movement.
            previousPosition_ = position_;
            break;
        case Kind::Move: position_ = step.position; break;
        case Kind::Release:
            // A release without an accepted press must not raise up_, or widgets would see a click
            // end that never began.
            if (!held_) break;
            if (step.hasPosition) position_ = step.position;
            held_ = false;
            up_ = true;
            break;
    }
}

namespace {
std::vector<InputDriver::RouterMaker>& Routers() {
    // Created on first use, because AddRouter is called during static initialisation, when a plain
    // global in this file might not be constructed yet.
    static std::vector<InputDriver::RouterMaker> makers;
    return makers;
}

void MakeRouters(Scene& scene) {
    for (InputDriver::RouterMaker make : Routers()) make(scene);
}
}  // namespace

bool InputDriver::AddRouter(RouterMaker make) {
    Routers().push_back(make);
    return true;
}

void InputDriver::BeginFrame(Engine& engine) {
    if (recorder_) recorder_->FrameBegun(Time::FrameCount() - 1, Time::UnscaledDeltaTime());
    // Cleared before the next step is applied, which limits both flags to one frame. The old
    // position is saved at this point for the same reason: PointerDelta() covers just this frame's
    // step.
    down_ = up_ = false;
    previousPosition_ = position_;
    // Zeroed rather than cleared: the names stay, so publishing an axis each frame allocates nothing.
    for (auto& [name, value] : virtualAxes_) value = 0;
    for (bool& p : pressed_) p = false;
    // All key events are applied at once. A key tapped between two frames ends up not held but
    // still counts as pressed, and a repeated down for a held key is not a new press.
    while (!keyQueue_.empty()) {
        const int k = static_cast<int>(keyQueue_.front().key);
        if (keyQueue_.front().down && !keys_[k]) pressed_[k] = true;
        keys_[k] = keyQueue_.front().down;
        keyQueue_.pop_front();
    }
    // The rest stay queued for later frames, so a press and release queued together are seen in
    // two successive frames.
    if (!queue_.empty()) {
        PointerStep step = queue_.front();
        queue_.pop_front();
        Apply(step);
    }
    // Created here rather than by widgets: modules must not be added while the frame walks them.
    if (Scene* s = engine.ActiveScene()) MakeRouters(*s);
}

// BeginFrame calls the makers again every frame, so a maker must cope with a scene it has already
// served.
void InputDriver::OnSceneLoaded(Engine&, Scene& scene) { MakeRouters(scene); }

}  // namespace Quillway::Platform
