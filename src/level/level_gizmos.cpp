#include <vector>

#include "car/car_finish_point.h"
#include "car/car_level_exit_point.h"
#include "character/enemy_state_controller.h"
#include "combat/barrel_presenter.h"
#include "model/character/boss_config_data.h"
#include "model/character/runner_config_data.h"
#include "model/character/shooter_config_data.h"
#include "path/end_segment_point.h"
#include "path/start_segment_point.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/render/debug_lines.h"
#include "platform/scene/camera.h"
#include "pluggable_ai/state.h"

// The editor's gizmos of a level's parts, one table entry each: the inspector lists them and
// draws those switched on. The autoplayer's route has its own (autoplay/route_gizmo.cpp).

namespace Quillway::Level {

namespace {

using Platform::DebugLines;
using Platform::Scene;
namespace AI = Character::PluggableAI;

constexpr Color4 kCharge{1, 0.6f, 0.1f, 1};  // running at the car
constexpr Color4 kShoot{1, 0.2f, 0.2f, 1};
constexpr Color4 kAttack{0.9f, 0.2f, 0.9f, 1};  // the boss's club
constexpr Color4 kBlast{1, 0.45f, 0, 1};
constexpr Color4 kView{1, 1, 0.3f, 1};
constexpr Color4 kFinish{0.3f, 1, 0.4f, 1};
constexpr Color4 kExit{0.4f, 0.6f, 1, 1};

// Each enemy's ranges about its eyes: detection in its current state's colour, then the range
// that sends it at the car (a run, a shot, a blow).
template <class Controller, class Record>
void Ranges(Scene& scene, DebugLines& lines, std::initializer_list<std::pair<float Record::*, Color4>> ranges) {
    // Paused controllers (on the menu) are disabled: those of visible characters count too.
    scene.ForEach<Controller>(true, [&](Controller* c) {
        const Record* data = c->Data();
        if (!data || !c->Object().ActiveInHierarchy()) return;
        const Platform::Transform& eyes = c->Eyes ? *c->Eyes.Get() : c->GetTransform();
        const Vec3 at = eyes.Position();
        const auto* state = c->CurrentState();
        lines.Sphere(at, data->detectingRadius, state ? state->gizmosColor : Color4{0.5f, 0.5f, 0.5f, 1});
        for (auto [radius, color] : ranges) lines.Sphere(at, data->*radius, color);
    });
}

void DrawAiRanges(Scene& scene, DebugLines& lines) {
    using namespace Model::Character;
    Ranges<AI::EnemyRunnerStateController, RunnerConfigData>(scene, lines,
                                                             {{&RunnerConfigData::moveTowardsRadius, kCharge}});
    Ranges<AI::EnemyShooterStateController, ShooterConfigData>(scene, lines,
                                                               {{&ShooterConfigData::shootRadius, kShoot}});
    Ranges<AI::BossGiantStateController, BossConfigData>(
        scene, lines, {{&BossConfigData::runToCarRadius, kCharge}, {&BossConfigData::attackRadius, kAttack}});
}

void DrawBarrelBlasts(Scene& scene, DebugLines& lines) {
    scene.ForEach<interactiveObject::BarrelPresenter>(false, [&](interactiveObject::BarrelPresenter* b) {
        if (b->CurrentState() == interactiveObject::BarrelPresenter::State::Charged)
            lines.Sphere(b->GetTransform().Position(), b->damageRadius, kBlast);
    });
}

// Where the drawing camera's picture meets the ground: the area a route can be drawn in. The
// camera stays where the scene placed it while the player draws, so its pose is taken on the
// first drawing in a loaded level.
void DrawCameraView(Scene& scene, DebugLines& lines) {
    struct Taken {
        const Scene* scene = nullptr;
        int loads = -1;
        Vec3 eye;
        std::vector<Vec3> corners;
    };
    static Taken taken;
    Platform::Engine& engine = Platform::Engine::Current();
    Platform::Camera* camera = Platform::Camera::Main(scene);
    if (!camera) return;
    if (taken.scene != &scene || taken.loads != engine.ScenesLoaded()) {
        taken = {&scene, engine.ScenesLoaded(), camera->GetTransform().Position(), {}};
        auto* start = scene.FindFirst<Path::StartSegmentPoint>();
        const float groundY = start ? start->GetTransform().Position().y : 0;
        const float w = static_cast<float>(engine.ScreenWidth()), h = static_cast<float>(engine.ScreenHeight());
        for (Vec2 s : {Vec2{0, 0}, Vec2{w, 0}, Vec2{w, h}, Vec2{0, h}}) {
            Platform::Ray ray = camera->ScreenPointToRay(s);
            // Rays that never come down to the ground end at the far plane.
            float t = camera->farClip;
            if (ray.direction.y < -1e-4f) t = std::min(t, (groundY - ray.origin.y) / ray.direction.y);
            taken.corners.push_back(ray.GetPoint(t));
        }
    }
    lines.Polyline(taken.corners, kView, true);
    for (Vec3 c : taken.corners) lines.Line(taken.eye, c, Color4{kView.r, kView.g, kView.b, 0.4f});
}

// The car turns to the finish point at the end of its route (the line from the end marker shows
// the alignment) and drives on to the exit point after the boss falls.
void DrawFinishAndExit(Scene& scene, DebugLines& lines) {
    auto pointOf = [](auto* marker) {
        return marker->TargetPoint() ? marker->TargetPoint()->Position() : marker->GetTransform().Position();
    };
    auto* end = scene.FindFirst<Path::EndSegmentPoint>();
    auto* finish = scene.FindFirst<Car::CarFinishPoint>();
    auto* exit = scene.FindFirst<Car::CarLevelExitPoint>();
    if (finish) {
        const Vec3 f = pointOf(finish);
        lines.Cross(f, 1.5f, kFinish);
        lines.Circle(f, 0.75f, kFinish);
        if (end) lines.Line(end->GetTransform().Position(), f, kFinish);
        if (exit) lines.Line(f, pointOf(exit), kExit);
    }
    if (exit) {
        lines.Cross(pointOf(exit), 1.5f, kExit);
        lines.Circle(pointOf(exit), 0.75f, kExit);
    }
}

struct Entry {
    const char* name;
    void (*draw)(Scene&, DebugLines&);
};
constexpr Entry kGizmos[] = {
    {"AI ranges (detection, charge, shooting)", DrawAiRanges},
    {"Barrel blast radius", DrawBarrelBlasts},
    {"Drawing camera's view", DrawCameraView},
    {"Finish alignment and exit points", DrawFinishAndExit},
};

const bool kRegistered = [] {
    for (const Entry& e : kGizmos) Platform::Gizmos::Register(e.name, e.draw);
    return true;
}();

}  // namespace

}  // namespace Quillway::Level
