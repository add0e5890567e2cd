#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/auto_player.h"
#include "platform/engine/engine.h"

namespace Quillway::Bench {

class PhysicsRecording;

// The shipped content folder (QW_CONTENT_DIR, else the source tree's content/).
std::filesystem::path ContentDir();
// The level cycle of the shipped level loader (content/flow/LevelLoader), in order.
std::vector<std::string> ShippedLevels();
// CPU time of the calling thread: what its work cost, without the waits a wall clock counts.
double ThreadCpuSeconds();

// One level played by the autoplayer from a fresh store, as the game runs it headless: the store
// says "level N", the boot scene opens the menu, the player presses Play and plays the level.
class LevelSession {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    explicit LevelSession(int levelNumber);
    ~LevelSession();

    // One frame: the player decides, the engine runs. False once the level has ended.
    bool Frame();
    // Plays on until the level's scene is the active scene (the menu is up); false if it never is.
    bool ReachLevel(const std::string& scene, int maxFrames = 600);
    Platform::Engine& GetEngine() { return *engine_; }
    // Paused while the player thinks, so that it records only what the engine's frames do.
    void Watch(PhysicsRecording* recording) { recording_ = recording; }
    const std::optional<Autoplay::LevelResult>& Result() const { return result_; }
    // Of the last Frame(): heap allocations inside the engine's frame (the player's excluded).
    long long FrameAllocations() const { return frameAllocations_; }
    // Wall seconds spent in the player and in the engine's frames since construction.
    double PlayerSeconds() const { return playerSeconds_; }
    double EngineSeconds() const { return engineSeconds_; }
    // The thread CPU seconds of the engine's frames.
    double EngineCpuSeconds() const { return engineCpuSeconds_; }

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<Platform::Engine> engine_;
    std::unique_ptr<Autoplay::AutoPlayer> player_;
    std::optional<Autoplay::LevelResult> result_;
    PhysicsRecording* recording_ = nullptr;
    long long frameAllocations_ = 0;
    double playerSeconds_ = 0, engineSeconds_ = 0, engineCpuSeconds_ = 0;
};

}  // namespace Quillway::Bench
