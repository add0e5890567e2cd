#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "flow/level_manager.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "support/display.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

#ifdef QW_INSPECTOR
#include "platform/inspector/editor_panel.h"
#include "platform/inspector/inspector.h"
#include "platform/render/renderer.h"
#endif

using namespace Quillway;
using namespace Quillway::Platform;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file) {
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

class EditorPanelOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Testing::HasDisplay()) GTEST_SKIP() << "no display (run through EditorPanel.RunsUnderXvfb)";
    }
};

}  // namespace

TEST(EditorPanel, RunsWithADisplayOrUnderXvfb) { Testing::RunSuiteUnderXvfb("EditorPanelOnDisplay"); }

#ifdef QW_INSPECTOR
// The inspector's edits of Level1, on a copy: a field typed into the panel and a dragged position
// reach the running objects and, saved, the file in exactly those values; a refused value
// changes neither.
TEST_F(EditorPanelOnDisplay, InspectorEditsAreCommandsSavedIntoTheFile) {
    Testing::TempContent copy;
    fs::copy(Testing::TestEngine::ContentDir(), copy.Root(), fs::copy_options::recursive);
    EngineConfig config;
    config.headless = false;
    Testing::TestEngine t(copy.Root(), config);
    Engine& engine = t.engine();
    Renderer& renderer = engine.Service<Renderer>();
    renderer.Prepare();
    Inspector& inspector = engine.Service<Inspector>();
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    t.Frames(3);
    inspector.SetOpen(true);
    EditorPanel& panel = inspector.Editor();
    const fs::path file = copy.Root() / "scenes/Level1.json";
    const std::string shipped = Read(file);

    auto* manager = engine.ActiveScene()->FindFirst<LevelManager>();
    ASSERT_NE(manager, nullptr);
    inspector.Select(&manager->Object());
    renderer.Capture();
    EXPECT_EQ(panel.SetField(*manager, "LevelManager", "_timeWaitWin", 2.5), "");
    EXPECT_NE(panel.SetField(*manager, "LevelManager", "_timeWaitWin", "long"), "");
    const TypeInfo* info = TypeRegistry::Get().Find(typeid(*manager));
    EXPECT_EQ(info->Field("_timeWaitWin")->write(info->fromBase(manager)), 2.5) << "the running value";
    renderer.Capture();  // let go of the field: the edit becomes a command

    SceneObject* boulder = engine.ActiveScene()->FindObject("Boulder");
    ASSERT_NE(boulder, nullptr);
    inspector.Select(boulder);
    renderer.Capture();
    boulder->GetTransform().SetLocalPosition({1.5f, 0, 6});
    panel.TransformEdited(*boulder, "position");
    EXPECT_EQ(Read(file), shipped) << "written before Save";
    ASSERT_TRUE(panel.Save()) << panel.Status();

    std::string expected = shipped;
    for (auto [from, to] : {std::pair<std::string, std::string>{"\"_timeWaitWin\": 1.5,", "\"_timeWaitWin\": 2.5,"},
                            {"\"position\": [0, 0, 6]", "\"position\": [1.5, 0, 6]"}}) {
        size_t at = expected.find(from, from[3] == 'p' ? expected.find("\"Boulder\"") : 0);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    }
    EXPECT_EQ(Read(file), expected);
}
#endif
