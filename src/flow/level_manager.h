#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

class LevelLoader;

// The level's course from frozen menu to start, win or loss, and the late steps that freeze
// the game again after the authored delays. One per level scene, registered in Instance.
class LevelManager : public Quillway::Platform::Behaviour {
public:
    Quillway::Platform::Event<> OnLevelStart, OnLevelWin, OnLateWin, OnLevelLost, OnLateLost;
    LevelLoader* levelLoader = nullptr;

    static LevelManager* Instance() { return _instance.Get(); }

    void Awake() override;
    void LevelStart();
    void LevelWin();
    void LevelLost();
    void LoadNextLevel();
    void RestartScene();
    void ClearProgress();

    static void Describe(Quillway::Platform::TypeBuilder<LevelManager>& t);

private:
    void LateWin();
    void LateLost();
    std::string LevelText() const;

    float _timeWaitLose = 0;
    float _timeWaitWin = 0;
    static inline Quillway::Platform::Ref<LevelManager> _instance;
};
