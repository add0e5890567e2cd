#pragma once
#include <string>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/math/color4.h"
#include "platform/ui/pointer_target.h"

namespace Quillway::Platform {

// Where a text sits in its rectangle.
enum class TextAlignment {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// A line (or lines, split at '\n') of text drawn in its object's widget rectangle.
// Unlike images, texts let the pointer through by default so that a button's label does not
// swallow the button's press.
class Text : public Behaviour, public PointerTarget {
public:
    std::string text;
    float fontSize = 24;  // reference pixels; scaled with the canvas
    Color4 color{0, 0, 0, 1};
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bold = false;
    bool raycastTarget = false;

    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }
    // 0 left / bottom, 0.5 centre, 1 right / top.
    float HorizontalAlignment() const { return static_cast<float>(AlignmentIndex() % 3) * 0.5f; }
    float VerticalAlignment() const { return 1.0f - static_cast<float>(AlignmentIndex() / 3) * 0.5f; }

    bool WantsPointer() const override { return raycastTarget && IsActiveAndEnabled(); }

private:
    // Content may hold any integer; out-of-range values read as the nearest alignment.
    int AlignmentIndex() const {
        int a = static_cast<int>(alignment);
        return a < 0 ? 0 : (a > 8 ? 8 : a);
    }

public:
    static void Describe(TypeBuilder<Text>& t) {
        t.Field("text", &Text::text).Field("fontSize", &Text::fontSize).Field("color", &Text::color);
        t.Field("alignment", &Text::alignment).Field("bold", &Text::bold).Field("raycastTarget", &Text::raycastTarget);
    }
};

}  // namespace Quillway::Platform
