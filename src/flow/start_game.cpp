/*
 * Starts analytics and the social SDK, then turns to the LevelLoader, which keeps the stored level
 * counters. Awake goes on to load a level, while StartAt only prepares the counters for a scene
 * chosen elsewhere. The SDK answers through static callbacks, so they do not depend on a StartGame
 * object that the scene change may remove.
 */
#include "flow/start_game.h"

#include "flow/level_loader.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/services/analytics.h"
#include "platform/services/social_sdk.h"

using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(StartGame, "StartGame");

void StartGame::Describe(TypeBuilder<StartGame>& t) { t.Field("LevelLoader", &StartGame::levelLoader); }

void StartGame::Awake() {
    StartServices();
    if (levelLoader)
        levelLoader->StartGame();
    else
        Log::Error("StartGame: the boot scene names no LevelLoader asset.");
}

void StartGame::StartAt(const std::string& scene) {
    StartServices();
    if (LevelLoader* loader = LevelLoader::Shipped(Engine::Current().Content())) loader->StartAt(scene);
}

void StartGame::StartServices() {
    Engine& e = Engine::Current();
    e.Service<Analytics>().Initialize();
    SocialSdk& sdk = e.Service<SocialSdk>();
    // An SDK that is already up is only activated; otherwise activation is left to InitCallback,
    // which checks again because initialization can fail.
    if (sdk.IsInitialized())
        sdk.ActivateApp();
    else
        sdk.Initialize(&StartGame::InitCallback, &StartGame::OnGameShownOrHidden);
}

void StartGame::InitCallback() {
    SocialSdk& sdk = Engine::Current().Service<SocialSdk>();
    if (sdk.IsInitialized())
        sdk.ActivateApp();
    else
        Log::Info("Failed to Initialize the Social SDK");
}

void StartGame::OnGameShownOrHidden(bool isGameShown) { Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }
