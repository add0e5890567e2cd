#pragma once
#include <string>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"

class LevelLoader;

// The boot scene's one behaviour: starts the services and loads the player's current level.
class StartGame : public Quillway::Platform::Behaviour {
public:
    LevelLoader* levelLoader = nullptr;

    void Awake() override;
    static void Describe(Quillway::Platform::TypeBuilder<StartGame>& t);
    // The boot's work for a run that starts at a scene of its own instead (the command line's
    // --scene): the services started and the shipped loader's counters set for that scene
    // (LevelLoader::StartAt). Loads nothing.
    static void StartAt(const std::string& scene);

private:
    static void StartServices();
    static void InitCallback();
    static void OnGameShownOrHidden(bool isGameShown);
};
