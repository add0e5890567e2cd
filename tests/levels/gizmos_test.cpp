#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "character/enemy_state_controller.h"
#include "combat/barrel_presenter.h"
#include "model/character/runner_config_data.h"
#include "path/end_segment_point.h"
#include "platform/core/scene.h"
#include "platform/render/debug_lines.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;

namespace {

// Segments lying on a sphere (or circle) of this radius about this centre.
int OnSphere(const DebugLines& lines, Vec3 center, float radius) {
    int n = 0;
    for (const auto& s : lines.Segments())
        n += std::fabs(Distance(s.a, center) - radius) < 1e-3f && std::fabs(Distance(s.b, center) - radius) < 1e-3f;
    return n;
}

const Gizmo* Find(const std::string& name) {
    for (const Gizmo& g : Gizmos::All())
        if (g.name == name) return &g;
    return nullptr;
}

}  // namespace

// Each gizmo the game registers draws what it names in a shipped level, at the sizes the level's
// records give.
TEST(Gizmos, EachDrawsItsPartOfALevelAtTheRecordsSizes) {
    Testing::TestEngine t;
    ASSERT_TRUE(t.engine().LoadSceneNow("Level1"));
    t.Frames(3);
    Scene& scene = t.scene();
    const int circle = DebugLines::kCircleSegments;
    struct Case {
        const char* gizmo;
        std::function<void(const DebugLines&)> check;
    } cases[] = {
        {"AI ranges (detection, charge, shooting)",
         [&](const DebugLines& lines) {
             int runners = 0;
             scene.ForEach<Character::PluggableAI::EnemyRunnerStateController>(true, [&](auto* c) {
                 if (!c->Object().ActiveInHierarchy()) return;
                 ASSERT_NE(c->Data(), nullptr);
                 const Vec3 eyes = (c->Eyes ? c->Eyes.Get() : &c->GetTransform())->Position();
                 EXPECT_GE(OnSphere(lines, eyes, c->Data()->detectingRadius), 3 * circle);
                 EXPECT_GE(OnSphere(lines, eyes, c->Data()->moveTowardsRadius), 3 * circle);
                 ++runners;
             });
             EXPECT_GT(runners, 0);
         }},
        {"Barrel blast radius",
         [&](const DebugLines& lines) {
             int barrels = 0;
             scene.ForEach<interactiveObject::BarrelPresenter>(false, [&](auto* b) {
                 EXPECT_GT(b->damageRadius, 0);
                 EXPECT_EQ(OnSphere(lines, b->GetTransform().Position(), b->damageRadius), 3 * circle);
                 ++barrels;
             });
             EXPECT_EQ(static_cast<int>(lines.Segments().size()), barrels * 3 * circle);
         }},
        {"Drawing camera's view",
         [&](const DebugLines& lines) {
             ASSERT_EQ(lines.Segments().size(), 8u);  // the footprint's four sides, four rays to it
             for (int i = 0; i < 4; ++i) EXPECT_NEAR(lines.Segments()[i].a.y, 0, 0.2f);
         }},
        {"Finish alignment and exit points",
         [&](const DebugLines& lines) {
             const Vec3 end = scene.FindFirst<Path::EndSegmentPoint>()->GetTransform().Position();
             bool fromEnd = false;
             for (const auto& s : lines.Segments()) fromEnd = fromEnd || Distance(s.a, end) < 1e-4f;
             EXPECT_TRUE(fromEnd) << "the alignment line from the end marker";
         }},
        {"Autoplay route and its room",
         [&](const DebugLines& lines) {
             ASSERT_GT(lines.Segments().size(), 3u);
             // Three polylines of one length: the route and its two edges, 0.8 to 1.4 m away.
             const size_t legs = lines.Segments().size() / 3;
             const float room = Distance(lines.Segments()[0].a, lines.Segments()[legs].a);
             EXPECT_GE(room, 0.8f - 1e-3f);
             EXPECT_LE(room, 1.4f + 1e-3f);
         }},
    };
    for (const Case& c : cases) {
        const Gizmo* g = Find(c.gizmo);
        ASSERT_NE(g, nullptr) << c.gizmo;
        DebugLines lines;
        g->draw(scene, lines);
        SCOPED_TRACE(c.gizmo);
        c.check(lines);
    }
}
