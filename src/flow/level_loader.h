#pragma once
#include <string>
#include <vector>

#include "platform/content/asset.h"
#include "platform/content/reflect.h"

namespace Quillway::Platform {
class ContentDatabase;
}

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

    // The 0-based index into NameScene for a 1-based position in the cycle.
    static int SceneIndex(int numScene, int count);
    // The cycle of the game's own loader ("flow/LevelLoader"); empty when it does not load.
    static std::vector<std::string> ShippedCycle(Quillway::Platform::ContentDatabase& content);

    static void Describe(Quillway::Platform::TypeBuilder<LevelLoader>& t);
};
