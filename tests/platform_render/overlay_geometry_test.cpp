#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/font_atlas.h"
#include "platform/render/overlay_painter.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/world_batch.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// Area covered by the painter's triangles.
float Area(const OverlayPainter& p) {
    float a = 0;
    const auto& v = p.Vertices();
    // Three vertices in a row make one triangle. Writing i + 2 < size also copes with an empty
    // list, where size() - 2 would wrap around.
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        Vec2 e1 = v[i + 1].position - v[i].position, e2 = v[i + 2].position - v[i].position;
        // The absolute value makes winding irrelevant. Overlapping triangles are counted twice, so
        // a fill that covers a spot twice shows up as too much area.
        a += std::fabs(e1.x * e2.y - e1.y * e2.x) * 0.5f;
    }
    return a;
}

TEST(OverlayGeometry, RadialFillCoversItsShareOfTheRectangle) {
    const Rect r{{0, 0}, {100, 60}};
    // A pie over a rectangle covers the rectangle's share by angle only at the quarter marks.
    struct Case {
        float start, sweep, share;
    };
    // Each quadrant about the centre is 50 by 30, or 1500 of the 6000, so a 270 degree sweep must
    // cover 4500. Both signs of sweep occur, since direction must not change the area.
    for (Case c : {Case{270, -360, 1.0f}, Case{270, -180, 0.5f}, Case{90, 90, 0.25f}, Case{0, -270, 0.75f},
                   Case{270, -90, 0.25f}}) {
        OverlayPainter p;
        p.FillRadial(r, c.start, c.sweep, {1, 1, 1, 1});
        EXPECT_NEAR(Area(p), 6000 * c.share, 1.0f) << c.start << " " << c.sweep;
    }
    OverlayPainter none;
    none.FillRadial(r, 270, 0, {1, 1, 1, 1});
    EXPECT_TRUE(none.Empty());
}

TEST(OverlayGeometry, BatchesSplitOnlyWhereTheTextureChanges) {
    OverlayPainter p;
    p.FillRect({{0, 0}, {10, 10}}, {1, 0, 0, 1});
    p.FillRect({{20, 0}, {30, 10}}, {0, 1, 0, 1});
    p.FillRect({{0, 0}, {10, 10}}, {1, 1, 1, 1}, &FontAtlas::Get(false).AtlasTexture());
    p.FillRect({{0, 0}, {10, 10}}, {1, 1, 1, 0});  // invisible: nothing added
    ASSERT_EQ(p.Batches().size(), 2u);
    // The count is in vertices: two untextured rectangles of six each share the first batch, even
    // though their colours differ.
    EXPECT_EQ(p.Batches()[0].count, 12);
    EXPECT_EQ(p.Batches()[1].count, 6);
}

TEST(OverlayGeometry, RotationTurnsAboutThePivot) {
    OverlayPainter p;
    // A quarter turn about the origin takes (10, 0) to (0, 10) and (0, 20) to (-20, 0), so the
    // result spans x -20 to 0 and y 0 to 10.
    p.FillRect({{0, 0}, {10, 20}}, {1, 1, 1, 1}, nullptr, 90, {0, 0});
    for (auto& v : p.Vertices()) {
        EXPECT_LE(v.position.x, 1e-4f);  // turned counter-clockwise onto the left of the pivot
        EXPECT_GE(v.position.y, -1e-4f);
    }
    EXPECT_NEAR(Area(p), 200, 0.01f);
}

TEST(OverlayGeometry, TextIsAlignedInsideItsRectangle) {
    const FontAtlas& font = FontAtlas::Get(false);
    ASSERT_TRUE(font.Loaded()) << "DejaVu Sans is expected at /usr/share/fonts/truetype/dejavu";
    float w = font.LineWidth("Coins 120", 30);
    EXPECT_GT(w, 60);
    EXPECT_GT(FontAtlas::Get(true).LineWidth("Coins 120", 30), w);  // bold is wider
    EXPECT_NEAR(font.LineWidth("Coins 120", 60), 2 * w, 0.5f);

    for (float align : {0.0f, 0.5f, 1.0f}) {
        OverlayPainter p;
        const Rect r{{100, 100}, {400, 200}};
        p.DrawText("Coins 120", r, 30, {0, 0, 0, 1}, false, align, 0.5f);
        ASSERT_FALSE(p.Empty());
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (auto& v : p.Vertices()) {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
        }
        EXPECT_GE(minX, r.min.x - 1);
        EXPECT_LE(maxX, r.max.x + 1);
        // Slack is the width the text leaves free. With 140 units of ink in the 300 wide rectangle
        // it is 160, so align 0.5 should leave about 80 on the left.
        float slack = r.Width() - (maxX - minX);
        EXPECT_NEAR(minX - r.min.x, slack * align, 6.0f) << align;
        EXPECT_NEAR((minY + maxY) / 2, 150, 8.0f);  // vertically centred
    }
    // Two lines stack downwards.
    OverlayPainter one, two;
    one.DrawText("A", {{0, 0}, {200, 200}}, 30, {0, 0, 0, 1}, false, 0.5f, 1);
    two.DrawText("A\nA", {{0, 0}, {200, 200}}, 30, {0, 0, 0, 1}, false, 0.5f, 1);
    // The line break itself must add no vertices.
    EXPECT_EQ(two.Vertices().size(), 2 * one.Vertices().size());
    // Vertical align 1 pins the first line to the top, so the second line ends lower by more than
    // 20 units at size 30.
    EXPECT_LT(two.Vertices().back().position.y, one.Vertices().back().position.y - 20);
}

TEST(OverlayGeometry, TextFitWrapsAtSpacesThenShrinks) {
    const FontAtlas& font = FontAtlas::Get(true);
    ASSERT_TRUE(font.Loaded());
    const float size = 30, line = font.LineHeight(size);
    const float oneWord = font.LineWidth("finger", size), twoWords = font.LineWidth("Keep your", size) + 1;
    struct Case {
        const char* text;
        float width, height;
        std::vector<std::string> lines;
        bool shrinks;
    } cases[] = {
        {"Keep your finger", 1000, line, {"Keep your finger"}, false},             // fits as it is
        {"Keep your finger", twoWords, 3 * line, {"Keep your", "finger"}, false},  // wraps
        {"Keep\nyour finger", 1000, 2 * line, {"Keep", "your finger"}, false},     // breaks kept
        {"Keep your finger", twoWords, 1.5f * line, {"Keep your finger"}, true},   // too low
        {"finger", oneWord * 0.8f, line, {"finger"}, true},                        // too long a word
        {"OK", 1000, line * 0.5f, {"OK"}, false},  // a box lower than a line keeps one line
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> lines;
        float fitted = font.Fit(c.text, c.width, c.height, size, lines);
        std::vector<std::string> got(lines.begin(), lines.end());
        if (!c.shrinks) {
            EXPECT_EQ(got, c.lines) << c.text;
        }
        EXPECT_EQ(fitted < size, c.shrinks) << c.text;
        EXPECT_GE(fitted, size * FontAtlas::kMinFitScale) << c.text;
        if (c.shrinks) {
            EXPECT_TRUE(font.Fits(lines, c.width, c.height, fitted)) << c.text;
        }
    }
}

TEST(PrimitiveShapes, FillTheUnitBoxWithUnitNormals) {
    // The kinds are visited by number, so one numbered above 7 is covered only if this bound is
    // raised.
    for (int k = 0; k <= 7; ++k) {
        const PrimitiveMesh& m = PrimitiveMesh::Of(static_cast<PrimitiveKind>(k));
        ASSERT_FALSE(m.indices.empty()) << k;
        EXPECT_EQ(m.indices.size() % 3, 0u);
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (auto& v : m.vertices) {
            EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-3f) << k;
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
        }
        for (uint32_t i : m.indices) EXPECT_LT(i, m.vertices.size());
        EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-3f) << k;
        EXPECT_NEAR(lo.x, -0.5f, 1e-3f) << k;
    }
    // A capsule four times as tall as wide keeps round ends: once stretched to that size each cap is
    // half a width high, so the straight side ends an eighth of the unit box from the top and bottom.
    const PrimitiveMesh& tall = PrimitiveMesh::CapsuleOf(4);
    int top = 0, bottom = 0;
    // A level normal marks a vertex of the straight side; those on the rounded caps tilt up or
    // down.
    for (auto& v : tall.vertices)
        if (std::fabs(v.normal.y) < 1e-3f) {
            if (std::fabs(v.position.y - 0.375f) < 1e-4f)
                ++top;
            else if (std::fabs(v.position.y + 0.375f) < 1e-4f)
                ++bottom;
            else
                ADD_FAILURE() << "side vertex at y " << v.position.y;
        }
    // Without this the equality below would also hold if no side vertex were found.
    EXPECT_GT(top, 0);
    EXPECT_EQ(top, bottom);
}

TEST(WorldBatchGeometry, RibbonKeepsItsWidthFlatOnTheGround) {
    WorldBatch b;
    const Vec3 pts[] = {{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 4}};
    b.AddRibbon(pts, 1.0f, {1, 1, 1, 1}, nullptr, true);
    ASSERT_EQ(b.Vertices().size(), 12u);  // the repeated point is skipped: two segments
    for (auto& v : b.Vertices()) {
        EXPECT_EQ(v.position.y, 0.0f);
        EXPECT_EQ(v.normal, (Vec3{0, 1, 0}));
    }
    // The first segment's edges run half a width either side of the line.
    EXPECT_NEAR(std::fabs(b.Vertices()[0].position.z), 0.5f, 1e-4f);
    WorldBatch single;
    // One point makes no segment, so nothing may be added.
    single.AddRibbon(std::span<const Vec3>(pts, 1), 1.0f, {1, 1, 1, 1}, nullptr, true);
    EXPECT_TRUE(single.Vertices().empty());
}

}  // namespace
