#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "character/enemy_runner_presenter.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/engine/content_watcher.h"
#include "platform/physics/capsule_collider.h"
#include "platform/services/settings_store.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using namespace Quillway;
using namespace Quillway::Platform;
namespace fs = std::filesystem;

namespace {

// Saves the runner's template with its capsule's radius written as `radius` (JSON text).
void SaveRunnerRadius(const fs::path& content, const std::string& radius) {
    const fs::path file = content / "templates/characters/runner.json";
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    std::string s = text.str();
    const std::string key = "\"radius\": ";
    size_t at = s.find(key);
    ASSERT_NE(at, std::string::npos);
    at += key.size();
    s.replace(at, s.find(',', at) - at, radius);
    std::ofstream(file, std::ios::trunc) << s;
}

float RunnerRadius(Engine& engine) {
    auto* runner = engine.ActiveScene()->FindFirst<Character::EnemyRunnerPresenter>();
    auto* capsule = runner ? runner->Object().GetComponent<CapsuleCollider>() : nullptr;
    return capsule ? capsule->radius : -1;
}

}  // namespace

// The designer's loop under --watch, on a copy of the content folder: a saved template restarts
// the running level with its new value and the store as it was; a broken save keeps the level
// running and shows and logs why until a fixed save reloads it.
TEST(LiveReload, ASavedTemplateRestartsTheLevelAndABrokenOneKeepsItRunning) {
    Testing::TempContent copy;
    fs::copy(Testing::TestEngine::ContentDir(), copy.Root(), fs::copy_options::recursive);
    Testing::TestEngine t(copy.Root());
    Engine& engine = t.engine();
    LogCapture log;
    engine.Service<SettingsStore>().SetInt("NumLevel", 3);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    ContentWatcher& watcher = engine.Service<ContentWatcher>();
    t.Frames(20);
    ASSERT_FLOAT_EQ(RunnerRadius(engine), 0.4f);
    EXPECT_TRUE(watcher.Poll().empty());

    const int loads = engine.ScenesLoaded();
    SaveRunnerRadius(copy.Root(), "0.55");
    EXPECT_EQ(watcher.Poll(), std::vector<std::string>{"templates/characters/runner.json"});
    t.Frame();
    EXPECT_EQ(engine.ScenesLoaded(), loads + 1);
    EXPECT_EQ(engine.ActiveScene()->Name(), "Level1");
    EXPECT_FLOAT_EQ(RunnerRadius(engine), 0.55f);
    EXPECT_EQ(engine.Service<SettingsStore>().GetInt("NumLevel"), 3);
    EXPECT_TRUE(log.Contains("Reloaded: templates/characters/runner.json", LogLevel::Info));
    EXPECT_TRUE(engine.ShownError().empty());

    SaveRunnerRadius(copy.Root(), "\"wide\"");
    watcher.Poll();
    const long long before = Time::FrameCount();
    t.Frames(10);
    EXPECT_EQ(engine.ScenesLoaded(), loads + 1) << "a refused file restarted the level";
    EXPECT_EQ(Time::FrameCount(), before + 10);
    EXPECT_FLOAT_EQ(RunnerRadius(engine), 0.55f);
    EXPECT_TRUE(engine.LastLoadError().empty());
    const std::string why =
        "templates/characters/runner.json: /objects/0 (Runner, id 1)/components/1/fields/radius: expected a number";
    EXPECT_NE(engine.ShownError().find(why), std::string::npos) << engine.ShownError();
    EXPECT_TRUE(log.Contains(why, LogLevel::Error));
    // Said once, not once more for each of the level's runners.
    EXPECT_EQ(log.Count("fields/radius"), 1);

    SaveRunnerRadius(copy.Root(), "0.6");
    watcher.Poll();
    t.Frame();
    EXPECT_EQ(engine.ScenesLoaded(), loads + 2);
    EXPECT_FLOAT_EQ(RunnerRadius(engine), 0.6f);
    EXPECT_TRUE(engine.ShownError().empty());
}
