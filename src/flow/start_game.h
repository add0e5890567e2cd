#pragma once
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"

class LevelLoader;

// The boot scene's one behaviour: starts the services and loads the player's current level.
class StartGame : public Quillway::Platform::Behaviour {
public:
    LevelLoader* levelLoader = nullptr;

    void Awake() override;
    static void Describe(Quillway::Platform::TypeBuilder<StartGame>& t);

private:
    static void InitCallback();
    static void OnGameShownOrHidden(bool isGameShown);
};
