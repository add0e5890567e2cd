#include <gtest/gtest.h>

#if QW_INSPECTOR
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/inspector/inspector.h"
#include "support/test_engine.h"

using namespace Quillway::Platform;

namespace {

std::vector<std::string> Names(const std::vector<SceneObject*>& objects) {
    std::vector<std::string> names;
    for (auto* o : objects) names.push_back(o->Name());
    return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The tree shows what the level's file built: objects made while it runs (shots, decals, pooled
// copies) stay out of it and of the search unless asked for, and a restart starts the count again.
TEST(InspectorTree, TheSearchFindsNamesInAnyCaseAndLeavesRunTimeObjectsOutUnlessAsked) {
    Quillway::Testing::TestEngine t;
    Engine& engine = t.engine();
    Inspector& inspector = engine.Service<Inspector>();
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    t.Frames(2);
    Scene& scene = t.scene();
    SceneObject* barrel = scene.FindObject("BarrelA");
    ASSERT_NE(barrel, nullptr);
    scene.CreateObject("BarrelShard");
    scene.CreateObject("BarrelDecal", &barrel->GetTransform());

    EXPECT_FALSE(inspector.MadeAtRunTime(*barrel));
    EXPECT_TRUE(inspector.MadeAtRunTime(*scene.FindObject("BarrelShard")));
    const std::vector<std::string> authored = Names(inspector.Search("bArReL", false));
    for (const char* name : {"BarrelA", "BarrelB", "BarrelC"}) EXPECT_TRUE(Has(authored, name)) << name;
    EXPECT_FALSE(Has(authored, "BarrelShard"));
    EXPECT_FALSE(Has(authored, "BarrelDecal"));
    const std::vector<std::string> all = Names(inspector.Search("barrel", true));
    EXPECT_TRUE(Has(all, "BarrelShard") && Has(all, "BarrelDecal") && Has(all, "BarrelA"));
    EXPECT_TRUE(inspector.Search("no such object", true).empty());

    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    EXPECT_FALSE(inspector.MadeAtRunTime(*t.scene().FindObject("BarrelA")));
    EXPECT_FALSE(Has(Names(inspector.Search("barrel", true)), "BarrelShard"));
}
#endif
