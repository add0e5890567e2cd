#pragma once
#include <string_view>

#include "platform/math/vec2.h"

namespace Quillway::Platform {
class Button;
class InputDriver;
class Scene;
}  // namespace Quillway::Platform

namespace Quillway::Autoplay {

// Finds what a player would tap on the screen overlay, and taps it through the input driver
// (press now, release a frame later), exactly as a finger would.
class ScreenFinger {
public:
    // The first active, interactable button bound to a method of that name (e.g. "LevelStart").
    static Platform::Button* FindButton(const Platform::Scene& scene, std::string_view method);
    static Vec2 CenterOf(const Platform::Button& button);
    // Queues a press at the button's centre now and a release for the following frame.
    static void Tap(Platform::InputDriver& driver, const Platform::Button& button);
};

}  // namespace Quillway::Autoplay
