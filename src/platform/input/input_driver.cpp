#include "platform/input/input_driver.h"

#include <algorithm>
#include <vector>

namespace Quillway::Platform {

InputDriver::InputDriver(Engine&) {}

void InputDriver::Press(Vec2 px, int button) { queue_.push_back({Kind::Press, px, button}); }
void InputDriver::MoveTo(Vec2 px) { queue_.push_back({Kind::Move, px}); }
void InputDriver::Release() { queue_.push_back({Kind::Release, {}, 0, false, false}); }

void InputDriver::QueueWindowMove(Vec2 px) {
    if (!queue_.empty() && queue_.back().kind == Kind::Move && queue_.back().fromWindow) {
        queue_.back().position = px;
        return;
    }
    queue_.push_back({Kind::Move, px, 0, true});
}

void InputDriver::HandleMouse(PointerAction action, Vec2 px, int button) {
    switch (action) {
        case PointerAction::Move:
            // A finger owns the pointer: the mouse must not drag it elsewhere.
            if (owner_ != Owner::Touch) QueueWindowMove(px);
            break;
        case PointerAction::Down:
            if (owner_ != Owner::None) break;
            owner_ = Owner::Mouse;
            mouseButton_ = button;
            queue_.push_back({Kind::Press, px, button});
            break;
        case PointerAction::Up:
            if (owner_ != Owner::Mouse || button != mouseButton_) break;
            owner_ = Owner::None;
            queue_.push_back({Kind::Release, px});
            break;
    }
}

void InputDriver::HandleTouch(PointerAction action, long long fingerId, Vec2 px) {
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
            owner_ = Owner::None;
            queue_.push_back({Kind::Release, px});
            break;
    }
}

void InputDriver::HandleKey(Key key, bool down) { keyQueue_.push_back({key, down}); }

void InputDriver::HandleFocusLost() {
    for (int k = 0; k < kKeyCount; ++k) keyQueue_.push_back({static_cast<Key>(k), false});
    if (owner_ != Owner::None) {
        owner_ = Owner::None;
        queue_.push_back({Kind::Release, {}, 0, false, false});
    }
}

bool InputDriver::KeyHeld(Key key) const { return keys_[static_cast<int>(key)]; }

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
            if (!held_) break;
            if (step.hasPosition) position_ = step.position;
            held_ = false;
            up_ = true;
            break;
    }
}

namespace {
std::vector<InputDriver::RouterMaker>& Routers() {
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
    down_ = up_ = false;
    previousPosition_ = position_;
    // Zeroed rather than cleared: the names stay, so publishing an axis each frame allocates nothing.
    for (auto& [name, value] : virtualAxes_) value = 0;
    for (bool& p : pressed_) p = false;
    while (!keyQueue_.empty()) {
        const int k = static_cast<int>(keyQueue_.front().key);
        if (keyQueue_.front().down && !keys_[k]) pressed_[k] = true;
        keys_[k] = keyQueue_.front().down;
        keyQueue_.pop_front();
    }
    if (!queue_.empty()) {
        PointerStep step = queue_.front();
        queue_.pop_front();
        Apply(step);
    }
    // Created here rather than by widgets: modules must not be added while the frame walks them.
    if (Scene* s = engine.ActiveScene()) MakeRouters(*s);
}

void InputDriver::OnSceneLoaded(Engine&, Scene& scene) { MakeRouters(scene); }

}  // namespace Quillway::Platform
