#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/content/asset.h"
#include "platform/content/reflect.h"

namespace Quillway::Platform {
class ContentDatabase;
class Scene;
}  // namespace Quillway::Platform

// The ordered cycle of level scenes and the stored counters that choose the next one.
// Referenced directly by the boot scene's StartGame and by each level's LevelManager.
class LevelLoader : public Quillway::Platform::Asset {
public:
    std::vector<std::string> NameScene;

    int NumLevel() const;
    void SetNumLevel(int value);
    int NumScene() const;
    void SetNumScene(int value);

    void StartGame();
    void LoadNextLevel();
    void LoadScene();
    void RestartScene();
    // For a run that starts at a scene of its choosing instead of the boot scene: on a fresh store
    // (a counter still 0) NumLevel becomes 1 and NumScene the scene's 1-based position in
    // NameScene (1 when it is not there), so the level shows and reports a real number and the next
    // level is the one after it. Counters already stored are kept. Loads nothing.
    void StartAt(const std::string& scene);

    // The counters after a won level: the level number stops at the largest int; the position in
    // the cycle past it goes on at the next scene of the cycle (count scenes).
    static int NextNumLevel(int numLevel);
    static int NextNumScene(int numScene, int count);
    // The 0-based index into NameScene for a 1-based position in the cycle.
    static int SceneIndex(int numScene, int count);
    // The game's own loader ("flow/LevelLoader"); nullptr when it does not load.
    static LevelLoader* Shipped(Quillway::Platform::ContentDatabase& content);
    // Its cycle; empty when it does not load.
    static std::vector<std::string> ShippedCycle(Quillway::Platform::ContentDatabase& content);

    static void Describe(Quillway::Platform::TypeBuilder<LevelLoader>& t);
    // Whether a scene holds a level: a LevelManager on an active object, the level flow that
    // starts, wins and loses it.
    static bool HoldsLevel(const Quillway::Platform::Scene& scene);
    // The game's cycle names at least one scene, and each a scene of the content folder that
    // holds a level (checked by the validator: a new loader asset starts empty). `levels` holds,
    // for each scene the validator loaded, whether it holds a level; a scene it does not name was
    // refused and has reported its own problems.
    static void CheckShippedCycle(Quillway::Platform::ContentDatabase& content,
                                  const std::map<std::string, bool>& levels,
                                  std::vector<Quillway::Platform::LoadError>& errors);
};
