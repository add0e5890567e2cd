#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "level/level_feedback.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/render/font_atlas.h"
#include "platform/render/overlay_painter.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "support/test_engine.h"

using namespace Quillway::Platform;
using Reason = Quillway::Path::PathDrawer::RejectReason;

namespace {

// The screens every overlay text must fit: the supported portrait phones, narrowest and widest.
// Landscape or wider aspects are one more row each.
struct ScreenShape {
    const char* name;
    int width, height;
};
constexpr ScreenShape kScreens[] = {
    {"narrow phone 9:16", 360, 640}, {"narrow phone 9:20", 360, 800}, {"narrow phone 9:21", 360, 840},
    {"wide phone 9:19.5", 430, 932}, {"wide phone 9:21", 430, 1003},
};

// Texts the game writes into authored boxes, beside what the content holds.
struct CodeText {
    const char* object;
    std::string text;
};

std::vector<CodeText> CodeTexts() {
    return {
        {"StrokeMessage", Quillway::LevelFeedback::MessageFor(Reason::AwayFromStart)},
        {"StrokeMessage", Quillway::LevelFeedback::MessageFor(Reason::Blocked)},
        {"StrokeMessage", Quillway::LevelFeedback::MessageFor(Reason::LiftedEarly)},
        {"EarnedBy", Quillway::LevelFeedback::EarnedBy(88, 1000, 100000)},
        {"Message", "Already at the top level"},  // the garage's longest
    };
}

struct Bounds {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};

Bounds Drawn(const Text& text, const Widget::Layout& layout) {
    OverlayPainter painter;
    painter.DrawText(text, layout);
    Bounds b;
    for (auto& v : painter.Vertices()) {
        b.minX = std::min(b.minX, v.position.x);
        b.maxX = std::max(b.maxX, v.position.x);
        b.minY = std::min(b.minY, v.position.y);
        b.maxY = std::max(b.maxY, v.position.y);
    }
    return b;
}

// What is wrong with the text as drawn in its box on this screen; empty when it fits.
std::string Misfit(const Text& text, const ScreenShape& screen) {
    Widget::Layout l = Widget::LayoutOf(text.Object());
    const Rect& r = l.rect;
    std::string where = "'" + text.GetText() + "' in " + text.Object().Name() + " on " + screen.name + ": ";
    if (r.min.x < -0.5f || r.max.x > static_cast<float>(screen.width) + 0.5f) return where + "box leaves the screen";
    Bounds b = Drawn(text, l);
    if (b.maxX < b.minX) return where + "nothing drawn";
    // A glyph's ink may stand a pixel past its advance.
    const float slack = 1.5f;
    if (b.minX < r.min.x - slack || b.maxX > r.max.x + slack)
        return where + "drawn " + std::to_string(b.maxX - b.minX) + " px wide in a " + std::to_string(r.Width()) +
               " px box";
    const FontAtlas& font = FontAtlas::Get(text.bold);
    float line = font.LineHeight(text.fontSize * l.scale.y);
    if (r.Height() >= line && (b.minY < r.min.y - slack || b.maxY > r.max.y + slack))
        return where + "drawn " + std::to_string(b.maxY - b.minY) + " px high in a " + std::to_string(r.Height()) +
               " px box";
    return "";
}

}  // namespace

// The level's overlay (one template for every level) holds every authored label.
TEST(TextFit, EveryOverlayTextFitsItsBoxOnEverySupportedScreen) {
    ASSERT_TRUE(FontAtlas::Get(false).Loaded());
    Quillway::Testing::TestEngine t;
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
    t.Frame();
    std::vector<Text*> texts = t.scene().FindAll<Text>(true);
    ASSERT_GT(texts.size(), 20u);
    for (const ScreenShape& screen : kScreens) {
        t.engine().SetScreenSize(screen.width, screen.height);
        for (Text* text : texts) {
            if (text->GetText().empty()) continue;
            EXPECT_EQ(Misfit(*text, screen), "");
        }
        for (const CodeText& c : CodeTexts()) {
            SceneObject* o = t.scene().FindObject(c.object);
            ASSERT_NE(o, nullptr) << c.object;
            Text* text = o->GetComponent<Text>();
            ASSERT_NE(text, nullptr) << c.object;
            std::string authored = text->GetText();
            text->SetText(c.text);
            EXPECT_EQ(Misfit(*text, screen), "");
            text->SetText(authored);
        }
    }
}

// The pause panel lies over the running HUD: its title and buttons keep clear of the HUD's bars.
TEST(TextFit, ThePausePanelKeepsClearOfTheHudBars) {
    Quillway::Testing::TestEngine t;
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
    t.Frame();
    SceneObject* pause = t.scene().FindObject("PanelPause");
    ASSERT_NE(pause, nullptr);
    auto overlap = [](const Rect& a, const Rect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    };
    for (const ScreenShape& screen : kScreens) {
        t.engine().SetScreenSize(screen.width, screen.height);
        for (const char* bar : {"TopBar", "StageBar", "LineBar", "BossHealth", "CarHealth"}) {
            SceneObject* b = t.scene().FindObject(bar);
            ASSERT_NE(b, nullptr) << bar;
            const Rect barRect = Widget::LayoutOf(*b).rect;
            for (Transform* item : pause->GetTransform().Children())
                EXPECT_FALSE(overlap(Widget::LayoutOf(item->Owner()).rect, barRect))
                    << item->Owner().Name() << " over " << bar << " on " << screen.name;
        }
    }
}
