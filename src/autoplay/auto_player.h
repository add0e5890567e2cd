#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {
class Camera;
class Engine;
class Scene;
}  // namespace Quillway::Platform

namespace Quillway::Autoplay {

class HumanHand;
struct PlayerModel;

// What one played level came to, for the one-line report.
struct LevelResult {
    int number = 0;  // the stored level number
    std::string scene;
    std::string outcome;  // "won", or "lost: <how>"
    long long frames = 0;
    double gameSeconds = 0;
    int alliesSeated = 0;
    int enemiesKilled = 0;
    int carHealth = 0;       // left at the end
    float routeLength = 0;   // of the route planned from the start marker to the end marker
    double bossSeconds = 0;  // game seconds from the boss coming out to the end
    bool Won() const { return outcome == "won"; }
};

// A player that plays through the same input as a person: it looks at the screen and the scene,
// and moves the finger through the input driver. It presses Play, plans a route from the start
// marker to the end marker over the level's geometry (never from a hint in the level file), drags
// the finger along it through the drawing camera, holds and drags to aim the camera and the allies
// at the nearest enemy, and presses Next (or Retry) on the last panel.
class AutoPlayer {
public:
    explicit AutoPlayer(Platform::Engine& engine);
    ~AutoPlayer();
    // Plays as a simulated person of that model instead (the expert model changes nothing): the
    // pencil's route drawn by a human hand, held and dragged as the model does, its every choice
    // drawn from `seed`. Before the first frame.
    void PlayAs(const PlayerModel& model, uint64_t seed);

    // Before each frame: decide what the finger does in this frame, and notice the end of a
    // level; its result is then available once.
    void BeforeFrame();
    std::optional<LevelResult> TakeResult();
    // A short line of what the player is doing ("drawing", "boss fight", ...), for screenshots.
    const char* PhaseName() const;
    bool PhaseChanged() const { return _phaseChanged; }
    // The route this player would draw in the scene, as screen points through its camera, about
    // one per frame of its own drawing; empty when it finds none. For drivers outside the game
    // (the browser test) that draw with real touches.
    std::vector<Vec2> ScreenRoute(Platform::Scene& scene);
    // The route it plans in the scene (world points on the ground, empty when it finds none) and
    // the room it keeps on either side of it, in metres: the editor's gizmo of the route.
    std::vector<Vec3> WorldRoute(Platform::Scene& scene, float& room);
    // How far this frame the aiming finger moves sideways, in screen points, toward the enemy
    // the allies should shoot; nullopt when there is none.
    std::optional<float> AimStep(Platform::Scene& scene) const;
    // Game seconds after which a level counts as lost when nothing ends it.
    float timeLimit = 240;
    // What the player tries: to win, or one of the designed ways to lose (to prove a level can be
    // lost the way it is meant to be): a route that seeks the water, or never holding to shoot.
    enum class Intent { Win, SeekWater, HoldFire };
    Intent intent = Intent::Win;

private:
    enum class Phase { WaitMenu, Plan, Draw, Drive, Ended };
    void StartLevel(Platform::Scene& scene);
    bool PlanRoute(Platform::Scene& scene);
    bool UseRoute(std::vector<Vec3> route, Vec3 start, Vec3 end);
    void Draw(Platform::Scene& scene);
    void Aim(Platform::Scene& scene);
    void HandDrive(Platform::Scene& scene);
    struct AimView {
        const void* target = nullptr;
        float error = 0;  // degrees the allies (or the camera) must still turn toward it
    };
    std::optional<AimView> AimAt(Platform::Scene& scene) const;
    void Finish(Platform::Scene& scene, bool won);
    void SetPhase(Phase p);
    std::string HowLost(Platform::Scene& scene) const;
    Vec2 Screen(const Platform::Camera& camera, Vec3 world) const;

    Platform::Engine& _engine;
    Phase _phase = Phase::WaitMenu;
    bool _phaseChanged = false;
    const Platform::Scene* _scene = nullptr;
    int _sceneLoads = -1;
    std::vector<Vec3> _route;
    size_t _routeIndex = 0;
    Vec3 _fingerWorld;
    float _stepPerFrame = 0.3f;
    int _attempts = 0;
    float _clearance = 0;  // the room the last planned route keeps
    bool _pressed = false;
    Vec2 _finger;
    LevelResult _current;
    long long _startFrame = 0;
    double _startTime = 0;
    int _enemiesAtStart = 0;
    int _waitFrames = 0;
    double _bossSince = -1;
    bool _touchedWater = false;
    std::optional<LevelResult> _result;
    std::unique_ptr<HumanHand> _hand;  // a simulated person's; none for the expert
    float _drawn = 0;                  // world units of the route drawn so far
};

}  // namespace Quillway::Autoplay
