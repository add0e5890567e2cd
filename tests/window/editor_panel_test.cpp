#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "flow/level_manager.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry.h"
#include "support/display.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

#ifdef QW_INSPECTOR
#include <SDL.h>

#include "platform/inspector/editor_panel.h"
#include "platform/inspector/inspector.h"
#include "platform/render/renderer.h"
#include "platform/scene/camera.h"
#include "platform/window/window.h"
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

#ifdef QW_INSPECTOR
// Level1 on a copy of the content, in a window with the inspector and its editor open.
struct OpenLevel {
    Testing::TempContent copy;
    std::unique_ptr<Testing::TestEngine> t;
    fs::path file;
    std::string shipped;

    OpenLevel() {
        fs::copy(Testing::TestEngine::ContentDir(), copy.Root(), fs::copy_options::recursive);
        EngineConfig config;
        config.headless = false;
        // Wider than the levels' portrait screen, so that the picture's middle is clear of the
        // inspector's windows (a designer moves or folds them).
        config.screenWidth = 1280;
        config.screenHeight = 720;
        t = std::make_unique<Testing::TestEngine>(copy.Root(), config);
        engine().Service<Renderer>().Prepare();
        file = copy.Root() / "scenes/Level1.json";
        shipped = Read(file);
    }
    Engine& engine() { return t->engine(); }
    Inspector& inspector() { return engine().Service<Inspector>(); }
    // Level1 running, with the inspector and its editor open on it.
    EditorPanel& OpenEditor() {
        EXPECT_TRUE(engine().LoadSceneNow("Level1"));
        t->Frames(3);
        inspector().SetOpen(true);
        return inspector().Editor();
    }
    SceneObject& Find(const char* name) {
        SceneObject* o = engine().ActiveScene()->FindObject(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
};

// `shipped` with each of `edits` (from, to) made at the first `from` after the text `after`.
std::string Edited(std::string text, std::initializer_list<std::array<std::string, 3>> edits) {
    for (const auto& [after, from, to] : edits) {
        size_t at = text.find(from, text.find(after));
        if (at == std::string::npos) {
            ADD_FAILURE() << "no " << from << " after " << after;
            continue;
        }
        text.replace(at, from.size(), to);
    }
    return text;
}

// A mouse event at a point of the game's screen (pixels, origin at the bottom left).
void PushMouse(Engine& engine, Uint32 type, Vec2 s) {
    Window& w = *engine.FindService<Window>();
    Rect r = w.PictureRect();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w.SdlWindow(), &ww, &wh);
    const float kx = static_cast<float>(w.DrawableWidth()) / static_cast<float>(ww);
    const float ky = static_cast<float>(w.DrawableHeight()) / static_cast<float>(wh);
    const float px = r.min.x + s.x / static_cast<float>(engine.ScreenWidth()) * r.Width();
    const float py = r.min.y + s.y / static_cast<float>(engine.ScreenHeight()) * r.Height();
    SDL_Event e{};
    e.type = type;
    const int x = static_cast<int>(px / kx), y = static_cast<int>((static_cast<float>(w.DrawableHeight()) - py) / ky);
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = SDL_GetWindowID(w.SdlWindow());
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.windowID = SDL_GetWindowID(w.SdlWindow());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}
#endif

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

// References chosen from the inspector's list are the editor's set-field command in the file's own
// form: an object by its id in the file (a part of a template copy by a path from the copy's id),
// an asset by its path, none as null; saved, only those values change, and a choice the file
// cannot hold (an object made at run time) is refused and changes nothing.
TEST_F(EditorPanelOnDisplay, ReferencesChosenFromTheListAreSavedInTheFilesForm) {
    OpenLevel level;
    Engine& engine = level.engine();
    EditorPanel& panel = level.OpenEditor();
    ASSERT_NE(engine.ActiveScene(), nullptr);
    engine.Service<Renderer>().Capture();

    Behaviour* finish = nullptr;
    for (auto& c : level.Find("CarFinishPoint").Components())
        if (TypeRegistry::Get().Find(typeid(*c))->name == "Quillway.Car.CarFinishPoint") finish = c.get();
    ASSERT_NE(finish, nullptr);
    auto* manager = engine.ActiveScene()->FindFirst<LevelManager>();
    ASSERT_NE(manager, nullptr);
    auto target = [](Behaviour& b, const char* field) {
        const TypeInfo* info = TypeRegistry::Get().Find(typeid(b));
        return info->Field(field)->reference->targets(info->fromBase(&b)).front();
    };
    const Asset* loader = target(*manager, "LevelLoader").asset;
    ASSERT_NE(loader, nullptr);
    SceneObject& exit = level.Find("CarLevelExitPoint");
    SceneObject& runTime = engine.ActiveScene()->CreateObject("Spark");
    Transform* menuPanel = level.Find("Canvas").GetTransform().Find("PanelMenu");
    ASSERT_NE(menuPanel, nullptr);

    const std::string carFinish = "Quillway.Car.CarFinishPoint";
    EXPECT_EQ(panel.SetReference(*finish, carFinish, "targetPoint", {&menuPanel->Owner(), nullptr, nullptr}), "");
    EXPECT_EQ(target(*finish, "targetPoint").object, &menuPanel->Owner());
    EXPECT_EQ(panel.SetReference(*finish, carFinish, "targetPoint", {&exit, nullptr, nullptr}), "");
    EXPECT_EQ(target(*finish, "targetPoint").object, &exit) << "the running field";
    EXPECT_NE(panel.SetReference(*finish, carFinish, "targetPoint", {&runTime, nullptr, nullptr}), "");
    EXPECT_EQ(target(*finish, "targetPoint").object, &exit) << "a refused choice changed the field";
    // A reference typed as the file has it is refused when the file holds no such object.
    EXPECT_NE(Inspector::SetField(*finish, "targetPoint", {{"ref", 999}}), "");
    EXPECT_EQ(target(*finish, "targetPoint").object, &exit) << "a dangling reference changed the field";
    EXPECT_EQ(panel.SetReference(*manager, "LevelManager", "LevelLoader", {}), "");
    EXPECT_EQ(target(*manager, "LevelLoader").asset, nullptr);
    EXPECT_EQ(Read(level.file), level.shipped) << "written before Save";
    ASSERT_TRUE(panel.Save()) << panel.Status();
    EXPECT_EQ(Read(level.file), Edited(level.shipped, {{"\"CarFinishPoint\"", "{\"ref\": 340}", "{\"ref\": 342}"},
                                                       {"LevelManager", "{\"asset\": \"flow/LevelLoader\"}", "null"}}));

    // The asset chosen again is written as the file had it: the shipped bytes, once the object's
    // reference is undone too (the part of the copy, then its first value).
    EXPECT_EQ(panel.SetReference(*manager, "LevelManager", "LevelLoader", {nullptr, loader, nullptr}), "");
    EXPECT_EQ(target(*manager, "LevelLoader").asset, loader);
    ASSERT_TRUE(panel.Save()) << panel.Status();
    EXPECT_EQ(Read(level.file), Edited(level.shipped, {{"\"CarFinishPoint\"", "{\"ref\": 340}", "{\"ref\": 342}"}}));
    ASSERT_TRUE(panel.Undo() && panel.Undo() && panel.Undo());
    level.t->Frames(2);
    ASSERT_TRUE(panel.Save()) << panel.Status();
    EXPECT_EQ(Read(level.file),
              Edited(level.shipped, {{"\"CarFinishPoint\"", "{\"ref\": 340}", "{\"ref\": \"3/PanelMenu\"}"}}));
}

// What a designer does with the mouse: a click on the picture selects the object under it and the
// editor follows; dragged on the ground (snapped) it moves as one command; undone, redone and
// saved, the file holds exactly the new position.
TEST_F(EditorPanelOnDisplay, APickAndADragAreOneMoveThatUndoRedoAndSaveKeep) {
    OpenLevel level;
    Engine& engine = level.engine();
    EditorPanel& panel = level.OpenEditor();
    ASSERT_NE(engine.ActiveScene(), nullptr);
    Inspector& inspector = level.inspector();
    level.t->Frames(2);

    SceneObject& boulder = level.Find("Boulder");
    Camera& eye = *Camera::Main(*engine.ActiveScene());
    auto onScreen = [&](Vec3 p) {
        const Vec3 s = eye.WorldToScreenPoint(p);
        return Vec2{s.x, s.y};
    };
    const Vec2 at = onScreen(boulder.GetTransform().Position() + Vec3{0, 0.8f, 0});
    PushMouse(engine, SDL_MOUSEBUTTONDOWN, at);
    PushMouse(engine, SDL_MOUSEBUTTONUP, at);
    level.t->Frames(2);
    ASSERT_EQ(inspector.Selected(), &boulder) << "the click did not pick the boulder";
    EXPECT_EQ(panel.SelectedInFile(), "205");

    panel.SetDragOnGround(true, 0.5f);
    const Vec2 to = onScreen(boulder.GetTransform().Position() + Vec3{2.1f, 0, 1.9f});
    PushMouse(engine, SDL_MOUSEBUTTONDOWN, at);
    level.t->Frames(1);
    for (float k : {0.25f, 0.5f, 0.75f, 1.0f}) {
        PushMouse(engine, SDL_MOUSEMOTION, at + (to - at) * k);
        level.t->Frames(1);
    }
    PushMouse(engine, SDL_MOUSEBUTTONUP, to);
    level.t->Frames(2);
    EXPECT_EQ(inspector.Selected(), &boulder) << "the drag's release picked again";
    const Vec3 moved = boulder.GetTransform().Position();
    EXPECT_FLOAT_EQ(moved.x, 2);
    EXPECT_FLOAT_EQ(moved.z, 8);

    const std::string expected = Edited(level.shipped, {{"\"Boulder\"", "[0, 0, 6]", "[2, 0, 8]"}});
    ASSERT_TRUE(panel.Undo()) << panel.Status();
    level.t->Frames(2);
    EXPECT_FALSE(panel.Undo()) << "the drag was more than one command";
    ASSERT_TRUE(panel.Save()) << panel.Status();
    EXPECT_EQ(Read(level.file), level.shipped);
    ASSERT_TRUE(panel.Redo()) << panel.Status();
    level.t->Frames(2);
    EXPECT_FLOAT_EQ(level.Find("Boulder").GetTransform().Position().x, 2) << "the restarted scene";
    ASSERT_TRUE(panel.Save()) << panel.Status();
    EXPECT_EQ(Read(level.file), expected);
}
#endif
