#pragma once
#include "platform/math/vec2.h"

namespace Quillway::Platform {

// What a widget learns about the pointer in OnPointerDown, OnPointerUp and OnDrag.
// Positions are screen pixels with (0, 0) at the bottom left, as the camera expects them.
struct PointerEvent {
    Vec2 position;       // where the pointer is now
    Vec2 delta;          // movement since the previous frame; (0, 0) on the press itself
    Vec2 pressPosition;  // where the pointer went down
    int button = 0;      // 0: left mouse button or a finger; 1: right; 2: middle
};

}  // namespace Quillway::Platform
