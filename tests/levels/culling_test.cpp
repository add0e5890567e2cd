#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "autoplay/auto_player.h"
#include "platform/engine/engine.h"
#include "platform/render/renderer.h"
#include "support/platform_limits.h"
#include "support/shipped_levels.h"
#include "support/test_engine.h"

using namespace Quillway;
using Platform::CapturedFrame;
using Platform::Renderer;

namespace {

// Share of the pixels where some channel differs by more than a few steps.
double DifferentShare(const CapturedFrame& a, const CapturedFrame& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1.0;
    size_t differ = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 4) {
                ++differ;
                break;
            }
    return static_cast<double>(differ) / static_cast<double>(a.rgba.size() / 4);
}

class CulledLevel : public ::testing::TestWithParam<std::string> {};

// The key moments of a level autoplay wins: the menu, each phase as it begins, a few moments of
// the drive and the end. Culling leaves out only what the GL would clip away.
TEST_P(CulledLevel, LooksTheSameWithCullingOnAndOff) {
    QW_SKIP_WITHOUT_GL();
    Testing::TestEngine t;
    Renderer& renderer = t.engine().Service<Renderer>();
    ASSERT_TRUE(renderer.Available()) << renderer.LastError();
    ASSERT_TRUE(t.engine().LoadSceneNow(GetParam()));
    Autoplay::AutoPlayer player(t.engine());
    int moments = 0, culledMain = 0, culledShadow = 0;
    bool ended = false;
    for (int frame = 0; frame < 60 * 150 && !ended; ++frame) {
        player.BeforeFrame();
        t.Frame();
        ended = player.TakeResult().has_value();
        bool moment = frame == 1 || player.PhaseChanged() || frame % 300 == 299 || ended;
        if (!moment) continue;
        renderer.SetCulling(true);
        CapturedFrame culled = renderer.Capture();
        culledMain += renderer.LastStats().main.culled;
        culledShadow += renderer.LastStats().shadow.culled;
        renderer.SetCulling(false);
        CapturedFrame whole = renderer.Capture();
        EXPECT_EQ(renderer.LastStats().main.culled, 0);
        renderer.SetCulling(true);
        EXPECT_LT(DifferentShare(culled, whole), 0.0005)
            << GetParam() << " frame " << frame << " (" << player.PhaseName() << ")";
        ++moments;
    }
    EXPECT_TRUE(ended) << GetParam() << " did not end";
    EXPECT_GE(moments, 4);
    // Otherwise the comparison shows nothing: every shipped level has meshes out of view.
    EXPECT_GT(culledMain, 0) << GetParam();
    EXPECT_GT(culledShadow, 0) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Shipped, CulledLevel, ::testing::ValuesIn(Testing::ShippedLevels()),
                         [](const auto& info) { return info.param; });

}  // namespace
