#include "flow/level_manager.h"

#include "flow/level_loader.h"
#include "model/game_sounds.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "platform/services/settings_store.h"

using namespace Quillway::Platform;
namespace GameSounds = Quillway::Model::GameSounds;

QW_REGISTER_BEHAVIOUR(LevelManager, "LevelManager");

void LevelManager::Describe(TypeBuilder<LevelManager>& t) {
    t.Field("LevelLoader", &LevelManager::levelLoader);
    t.Field("_timeWaitLose", &LevelManager::_timeWaitLose).Field("_timeWaitWin", &LevelManager::_timeWaitWin);
    t.Method("LevelStart", &LevelManager::LevelStart).Method("LevelWin", &LevelManager::LevelWin);
    t.Method("LevelLost", &LevelManager::LevelLost).Method("LoadNextLevel", &LevelManager::LoadNextLevel);
    t.Method("RestartScene", &LevelManager::RestartScene).Method("ClearProgress", &LevelManager::ClearProgress);
    // The late steps are registered under the same names that LevelWin and LevelLost pass to
    // Invoke; keep the strings in step when renaming.
    t.Method("LateWin", &LevelManager::LateWin).Method("LateLost", &LevelManager::LateLost);
}

void LevelManager::Awake() {
    if (!_instance) _instance = this;
    Time::SetTimeScale(0);
    if (Audio* audio = Audio::Find()) audio->PlayMusic(GameSounds::kMenuMusic);
}

std::string LevelManager::LevelText() const {
    // Read at each report: a win is reported under the level just played, because the counter
    // advances only afterwards, in LoadNextLevel.
    return std::to_string(Engine::Current().Service<SettingsStore>().GetInt("NumLevel"));
}

void LevelManager::LevelStart() {
    Log::Info("Start");
    Time::SetTimeScale(1);
    if (Audio* audio = Audio::Find()) audio->PlayMusic(GameSounds::kPlayMusic);
    Engine::Current().Service<Haptics>().Success();
    OnLevelStart.Raise();
    Engine::Current().Service<Analytics>().ProgressionStart(LevelText());
}

void LevelManager::LevelWin() {
    Log::Info("Win");
    if (Audio* audio = Audio::Find()) audio->StopMusic(0.3f);
    Audio::Play(GameSounds::kWinStinger);
    Engine::Current().Service<Haptics>().Success();
    OnLevelWin.Raise();
    Engine::Current().Service<Analytics>().ProgressionComplete(LevelText());
    Invoke("LateWin", _timeWaitWin);
}

void LevelManager::LateWin() {
    // Handlers run before the time scale drops to 0.
    OnLateWin.Raise();
    Time::SetTimeScale(0);
}

void LevelManager::LevelLost() {
    Log::Info("Lost");
    if (Audio* audio = Audio::Find()) audio->StopMusic(0.3f);
    Audio::Play(GameSounds::kLoseStinger);
    Engine::Current().Service<Haptics>().Failure();
    OnLevelLost.Raise();
    Engine::Current().Service<Analytics>().ProgressionFail(LevelText());
    Invoke("LateLost", _timeWaitLose);
}

void LevelManager::LateLost() {
    OnLateLost.Raise();
    Time::SetTimeScale(0);
}

void LevelManager::LoadNextLevel() {
    if (levelLoader) levelLoader->LoadNextLevel();
}

void LevelManager::RestartScene() {
    if (levelLoader) levelLoader->RestartScene();
}

// Empties the whole store, coins and money included, not just the level counters. Nothing is
// reloaded here; with the counters below 1, the next LoadNextLevel goes to level 1.
void LevelManager::ClearProgress() { Engine::Current().Service<SettingsStore>().DeleteAll(); }
