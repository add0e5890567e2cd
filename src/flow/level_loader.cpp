#include "flow/level_loader.h"

#include <algorithm>
#include <limits>

#include "flow/level_manager.h"
#include "platform/content/content_database.h"
#include "platform/content/suggest.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/services/settings_store.h"

using namespace Quillway::Platform;

QW_REGISTER_ASSET(LevelLoader, "LevelLoader");

void LevelLoader::Describe(TypeBuilder<LevelLoader>& t) {
    t.Field("NameScene", &LevelLoader::NameScene).Entry("LevelLoader", "LevelLoader");
}

bool LevelLoader::HoldsLevel(const Scene& scene) {
    bool level = false;
    scene.ForEach<LevelManager>(true, [&level](LevelManager* m) { level |= m->Object().ActiveInHierarchy(); });
    return level;
}

void LevelLoader::CheckShippedCycle(ContentDatabase& content, const std::map<std::string, bool>& levels,
                                    std::vector<LoadError>& errors) {
    const std::string file = "flow/LevelLoader.json";
    auto* loader = dynamic_cast<LevelLoader*>(content.LoadAsset("flow/LevelLoader", errors));
    if (!loader) {
        errors.push_back({file, "/class", "the level cycle is an asset of class LevelLoader"});
        return;
    }
    if (loader->NameScene.empty()) {
        errors.push_back(
            {file, "/fields/NameScene", "the level cycle names no scene; list at least one of content/scenes"});
        return;
    }
    std::vector<std::string> scenes = content.SceneNames();
    std::vector<std::string_view> candidates(scenes.begin(), scenes.end());
    for (size_t i = 0; i < loader->NameScene.size(); ++i) {
        const std::string& name = loader->NameScene[i];
        const std::string at = "/fields/NameScene/" + std::to_string(i);
        if (std::find(scenes.begin(), scenes.end(), name) == scenes.end()) {
            errors.push_back({file, at, "no scene '" + name + "' in content/scenes" + DidYouMean(name, candidates)});
            continue;
        }
        // Without a level nothing ever starts, wins or loses the scene.
        if (auto it = levels.find(name); it != levels.end() && !it->second)
            errors.push_back({file, at,
                              "scene '" + name +
                                  "' has no level in it (no LevelManager on an active object); the cycle lists "
                                  "level scenes only"});
    }
}

LevelLoader* LevelLoader::Shipped(ContentDatabase& content) {
    std::vector<LoadError> errors;
    return dynamic_cast<LevelLoader*>(content.LoadAsset("flow/LevelLoader", errors));
}

std::vector<std::string> LevelLoader::ShippedCycle(ContentDatabase& content) {
    LevelLoader* loader = Shipped(content);
    return loader ? loader->NameScene : std::vector<std::string>{};
}

static SettingsStore& Store() { return Engine::Current().Service<SettingsStore>(); }

int LevelLoader::NumLevel() const { return Store().GetInt("NumLevel"); }
void LevelLoader::SetNumLevel(int value) { Store().SetInt("NumLevel", value); }
int LevelLoader::NumScene() const { return Store().GetInt("NumScene"); }
void LevelLoader::SetNumScene(int value) { Store().SetInt("NumScene", value); }

// The two counters are written together, so a store holding only one was damaged or edited (a
// value the store could not read was dropped): the other is dropped too, rather than playing one
// level's number at another's place in the cycle.
static void DropALoneCounter() {
    SettingsStore& store = Store();
    const bool level = store.HasKey("NumLevel"), scene = store.HasKey("NumScene");
    if (level == scene) return;
    const char* kept = level ? "NumLevel" : "NumScene";
    Log::Warning(std::string("settings store holds \"") + kept + "\" without \"" + (level ? "NumScene" : "NumLevel") +
                 "\"; dropping it too, so that the two start again together");
    store.DeleteKey(kept);
}

void LevelLoader::StartGame() {
    {
        SettingsStore::Batch both(Store());  // one write for the two counters
        DropALoneCounter();
        // Counters below 1 (a fresh store, or one edited by hand) start the cycle again.
        if (NumLevel() < 1) SetNumLevel(1);
        if (NumScene() < 1) SetNumScene(1);
    }
    LoadScene();
}

void LevelLoader::LoadNextLevel() {
    {
        SettingsStore::Batch both(Store());  // the counters advance together or not at all
        SetNumLevel(NextNumLevel(NumLevel()));
        SetNumScene(NextNumScene(NumScene(), static_cast<int>(NameScene.size())));
    }
    LoadScene();
}

void LevelLoader::StartAt(const std::string& scene) {
    auto it = std::find(NameScene.begin(), NameScene.end(), scene);
    int position = it == NameScene.end() ? 1 : static_cast<int>(it - NameScene.begin()) + 1;
    SettingsStore::Batch both(Store());
    DropALoneCounter();
    if (NumLevel() < 1) SetNumLevel(1);
    if (NumScene() < 1) SetNumScene(position);
}

int LevelLoader::NextNumLevel(int numLevel) {
    if (numLevel < 1) return 1;
    return numLevel == std::numeric_limits<int>::max() ? numLevel : numLevel + 1;
}

int LevelLoader::NextNumScene(int numScene, int count) {
    if (numScene < 1) return 1;
    if (numScene < std::numeric_limits<int>::max()) return numScene + 1;
    // At the top of the int range the position restarts where the cycle goes on.
    return count <= 0 ? 1 : (SceneIndex(numScene, count) + 1) % count + 1;
}

int LevelLoader::SceneIndex(int numScene, int count) {
    // Positions below 1 cannot come from the store after boot; clamp them rather than index out of range.
    if (count <= 0) return -1;
    int n = numScene < 1 ? 1 : numScene;
    return n <= count ? n - 1 : (n - 1) % count;
}

void LevelLoader::LoadScene() {
    int i = SceneIndex(NumScene(), static_cast<int>(NameScene.size()));
    if (i < 0) {
        Log::Error("LevelLoader '" + AssetPath() + "': NameScene is empty; there is no level to load.");
        return;
    }
    Log::Info("Load Scene Number " + std::to_string(i) + "Level Number " + std::to_string(NumLevel()));
    // A level that is refused never locks the player out: the next scene of the cycle that loads
    // is played instead, and the position in the cycle moves on to it (the level number stays).
    const int count = static_cast<int>(NameScene.size());
    std::vector<std::string> candidates;
    for (int k = 0; k < count; ++k) candidates.push_back(NameScene[static_cast<size_t>((i + k) % count)]);
    Engine::Current().RequestSceneLoad(std::move(candidates), [count](size_t skipped) {
        if (skipped == 0) return;
        int position = Store().GetInt("NumScene");
        for (size_t k = 0; k < skipped; ++k) position = NextNumScene(position, count);
        Store().SetInt("NumScene", position);
    });
}

void LevelLoader::RestartScene() {
    Engine& e = Engine::Current();
    if (e.ActiveScene()) e.RequestSceneLoad(e.ActiveScene()->Name());
}
