#pragma once
#include <memory>

namespace Quillway::Platform {
class Scene;
}

namespace Quillway::Bench {

// What a level's physics world holds before each step (every enabled collider: its shape, its
// body or standalone kind, layer and pose) and every query the world hands Bullet between steps,
// recorded while the level plays. Time and allocations spent recording are kept apart, so the
// frame that records can still be timed and counted.
class PhysicsRecording {
public:
    // Watches the scene's physics world from now until Stop(), which is called while the scene
    // lives (a scene that went away took the watch with it).
    explicit PhysicsRecording(Platform::Scene& scene);
    ~PhysicsRecording();
    PhysicsRecording(const PhysicsRecording&) = delete;
    PhysicsRecording& operator=(const PhysicsRecording&) = delete;
    void Stop();
    // While paused nothing is recorded (the autoplayer's own queries between frames).
    void Pause(bool pause);

    double Seconds() const;         // wall seconds spent recording
    long long Allocations() const;  // allocations made while recording
    int Steps() const;
    long long Queries() const;  // recorded after the first step
    int Objects() const;        // distinct bodies and stand-alone colliders seen

    struct Data;
    const Data& Recorded() const { return *data_; }

private:
    std::unique_ptr<Data> data_;
};

// A bare Bullet world configured as the engine configures its world (bodies as compounds of
// their colliders, stand-alone static colliders sleeping, triggers as ghost objects tested after
// each step, the layer matrix and the rule that static colliders meet only triggers), moved step
// by step to the recorded poses, objects added and removed when they came and went, and asked
// the recorded queries after each step. Replay() plays the whole recording once and returns its
// wall seconds: the floor under the engine's frames for the same level.
class PhysicsFloor {
public:
    explicit PhysicsFloor(const PhysicsRecording& recording);
    ~PhysicsFloor();
    // `cpuSeconds`, when given, learns the thread CPU time of the same play.
    double Replay(double* cpuSeconds = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Quillway::Bench
