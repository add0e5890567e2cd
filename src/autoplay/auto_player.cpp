#include "autoplay/auto_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "autoplay/human_hand.h"
#include "autoplay/player_model.h"
#include "autoplay/route_sampler.h"
#include "autoplay/screen_finger.h"
#include "car/car_presenter.h"
#include "car/car_trunk.h"
#include "character/boss_giant_presenter.h"
#include "character/character_presenter.h"
#include "combat/i_health_system.h"
#include "model/layer.h"
#include "model/path/path_config_data.h"
#include "model/require_config.h"
#include "path/end_segment_point.h"
#include "path/path_drawer.h"
#include "path/start_segment_point.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/input/input_driver.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/camera.h"
#include "platform/services/settings_store.h"
#include "platform/ui/button.h"
#include "ui/canvas_control.h"

namespace Quillway::Autoplay {

using namespace Platform;
using Model::Layer;
using Platform::Camera;  // not the game's Camera namespace

namespace {

// A character without a health system counts as living for as long as its object is active.
bool Alive(Character::CharacterPresenter* c) {
    auto* h = c->GetHealthSystem();
    return c->Object().ActiveInHierarchy() && (!h || !h->Dead());
}

// Scans the whole scene on each call. Inactive characters matter to the enemy counts, since the
// boss waits inactive, but not to aiming.
std::vector<Character::CharacterPresenter*> OnLayer(Scene& scene, int layer, bool includeInactive) {
    std::vector<Character::CharacterPresenter*> out;
    for (auto* c : scene.FindAll<Character::CharacterPresenter>(includeInactive))
        if (c->Object().Layer() == layer) out.push_back(c);
    return out;
}

}  // namespace

AutoPlayer::AutoPlayer(Engine& engine) : _engine(engine) {}

AutoPlayer::~AutoPlayer() = default;

void AutoPlayer::PlayAs(const PlayerModel& model, uint64_t seed) {
    _hand = model.expert ? nullptr : std::make_unique<HumanHand>(model, seed);
}

const char* AutoPlayer::PhaseName() const {
    switch (_phase) {
        case Phase::WaitMenu: return "menu";
        case Phase::Plan: return "planning";
        case Phase::Draw: return "drawing";
        case Phase::Drive: return "driving";
        case Phase::Ended: return "ended";
    }
    return "";
}

void AutoPlayer::SetPhase(Phase p) {
    _phaseChanged = _phase != p;
    _phase = p;
}

std::vector<Vec2> AutoPlayer::ScreenRoute(Scene& scene) {
    std::vector<Vec2> points;
    Camera* camera = Camera::Main(scene);
    if (!camera || !PlanRoute(scene)) return points;
    points.push_back(Screen(*camera, _route.front()));
    for (size_t i = 1; i < _route.size(); ++i) {
        Vec3 a = _route[i - 1], b = _route[i];
        int steps = std::max(1, static_cast<int>(std::ceil(Distance(a, b) / _stepPerFrame)));
        for (int k = 1; k <= steps; ++k)
            points.push_back(Screen(*camera, a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps))));
    }
    return points;
}

std::vector<Vec3> AutoPlayer::WorldRoute(Scene& scene, float& room) {
    if (!PlanRoute(scene)) return {};
    room = _clearance;
    return _route;
}

Vec2 AutoPlayer::Screen(const Camera& camera, Vec3 world) const {
    Vec3 s = camera.WorldToScreenPoint(world);
    return {s.x, s.y};
}

void AutoPlayer::StartLevel(Scene& scene) {
    _scene = &scene;
    _sceneLoads = _engine.ScenesLoaded();
    _route.clear();
    _routeIndex = 0;
    _attempts = 0;
    _pressed = false;
    _waitFrames = 0;
    _bossSince = -1;
    _touchedWater = false;
    _current = {};
    if (_hand) _hand->NewLevel();
    _current.scene = scene.Name();
    _current.number = _engine.Service<SettingsStore>().GetInt("NumLevel");
    _startFrame = Time::FrameCount();
    _startTime = Time::GameTime();
    _enemiesAtStart = static_cast<int>(OnLayer(scene, static_cast<int>(Layer::Enemy), true).size());
    SetPhase(Phase::WaitMenu);
}

void AutoPlayer::BeforeFrame() {
    _phaseChanged = false;
    Scene* scene = _engine.ActiveScene();
    if (!scene) return;
    if (_engine.ScenesLoaded() != _sceneLoads) StartLevel(*scene);
    auto* canvas = scene->FindFirst<CanvasControl>();
    if (!canvas) return;  // the boot scene
    std::string panel = canvas->ShownPanel();
    InputDriver& driver = _engine.Service<InputDriver>();
    if (driver.HasPendingEvents()) return;

    if (auto* car = scene->FindFirst<Car::CarPresenter>(); car && car->Trunk()) {
        _current.alliesSeated = std::max(_current.alliesSeated, car->Trunk()->PassengerCount());
        // The water's trigger dooms the car a moment after its side touches it, wherever it stops.
        if (_phase == Phase::Drive && !_touchedWater)
            for (Collider* c : Physics::OverlapSphere(*scene, car->GetTransform().Position(), 1.0f, LayerBits::All(),
                                                      QueryTriggers::Collide))
                _touchedWater |= c->Object().Name() == "BottomDeathTrigger";
    }
    if (_bossSince < 0 && scene->FindFirst<Character::BossGiantPresenter>()) _bossSince = Time::GameTime();
    if (_phase != Phase::Ended && (panel == "win" || panel == "lost")) {
        Finish(*scene, panel == "win");
        return;
    }
    switch (_phase) {
        case Phase::WaitMenu:
            if (panel == "menu")
                if (Button* play = ScreenFinger::FindButton(*scene, "LevelStart")) {
                    ScreenFinger::Tap(driver, *play);
                    SetPhase(Phase::Plan);
                }
            break;
        case Phase::Plan:
            if (panel == "in-game" && ++_waitFrames > 3) {
                if (PlanRoute(*scene))
                    SetPhase(Phase::Draw);
                else {
                    _current.outcome = "lost: no route from the start marker to the end marker";
                    _result = _current;
                    SetPhase(Phase::Ended);
                }
            }
            break;
        case Phase::Draw: Draw(*scene); break;
        case Phase::Drive:
            if (_hand)
                HandDrive(*scene);
            else
                Aim(*scene);
            break;
        case Phase::Ended: break;
    }
    if (_phase != Phase::Ended && Time::GameTime() - _startTime > timeLimit) {
        _current.outcome = "lost: timed out";
        _current.frames = Time::FrameCount() - _startFrame;
        _current.gameSeconds = Time::GameTime() - _startTime;
        _result = _current;
        SetPhase(Phase::Ended);
        if (_pressed) driver.Release();
        _pressed = false;
        _engine.RequestSceneLoad(scene->Name());
    }
}

bool AutoPlayer::PlanRoute(Scene& scene) {
    auto* start = scene.FindFirst<Path::StartSegmentPoint>();
    auto* end = scene.FindFirst<Path::EndSegmentPoint>();
    Camera* camera = Camera::Main(scene);
    auto* path = Model::RequireConfig<Model::Path::PathConfigData>();
    if (!start || !end || !camera || !path) return false;
    Vec3 a = start->GetTransform().Position(), b = end->GetTransform().Position();
    RayHit ground;
    float groundY = a.y;
    if (Physics::Raycast(scene, a + Vec3{0, 20, 0}, Vec3::Down(), 60, LayerBits::Of(static_cast<int>(Layer::Ground)),
                         ground))
        groundY = ground.point.y;
    RouteSampler sampler;
    sampler.walkLayers = LayerBits::Of(static_cast<int>(Layer::Ground));
    sampler.walkLayers.Set(static_cast<int>(Layer::PathSegmentPoint));
    sampler.drawMask = LayerBits::FromList(path->raycastMaskLayers);
    for (Layer l : {Layer::PlayerCar, Layer::Character, Layer::Ally, Layer::Enemy})
        sampler.passLayers.Set(static_cast<int>(l));
    const Vec3 from{a.x, groundY, a.z}, to{b.x, groundY, b.z};
    if (_hand) return UseRoute(_hand->Route(scene, from, to, groundY), a, b);
    sampler.markWater = intent == Intent::SeekWater;
    const RouteGrid open = sampler.Sample(scene, *camera, from, to, groundY);
    // Roomy first; tighter when a level leaves no room (or an attempt was thrown away).
    RouteGrid grid = open;
    // Seeking the water takes the narrowest way to it.
    float clearance = intent == Intent::SeekWater ? 0.8f : std::max(0.8f, 1.4f - 0.25f * _attempts);
    while (true) {
        grid.Inflate(clearance);
        _route = grid.FindRoute(from, to);
        _clearance = clearance;
        if (!_route.empty() || clearance <= 0.85f) break;
        clearance = std::max(0.8f, clearance - 0.25f);
        grid = open;
    }
    if (std::getenv("QUILLWAY_AUTOPLAY_GRID")) {
        for (int z = grid.Height() - 1; z >= 0; --z) {
            std::string row;
            for (int x = 0; x < grid.Width(); ++x) row += grid.Cheap(x, z) ? '~' : grid.Walkable(x, z) ? '.' : '#';
            std::fprintf(stderr, "%s\n", row.c_str());
        }
        std::fprintf(stderr, "start %f %f end %f %f route %zu\n", a.x, a.z, b.x, b.z, _route.size());
    }
    return UseRoute(std::move(_route), a, b);
}

bool AutoPlayer::UseRoute(std::vector<Vec3> route, Vec3 start, Vec3 end) {
    _route = std::move(route);
    if (_route.empty()) return false;
    _route.front() = start;
    _route.back() = end;
    _current.routeLength = 0;
    for (size_t i = 1; i < _route.size(); ++i) _current.routeLength += Distance(_route[i - 1], _route[i]);
    _routeIndex = 0;
    _fingerWorld = start;
    _drawn = 0;
    if (_hand) _stepPerFrame = _hand->DrawStep();
    return true;
}

void AutoPlayer::Draw(Scene& scene) {
    InputDriver& driver = _engine.Service<InputDriver>();
    Camera* camera = Camera::Main(scene);
    auto* drawer = scene.FindFirstIncludingInactive<Path::PathDrawer>();
    if (!camera || !drawer) return;
    if (!drawer->Object().ActiveSelf()) {  // the path is complete: the drawer switched itself off
        SetPhase(Phase::Drive);
        if (_hand && _hand->LiftsAtDriveStart(Time::GameTime()) && _pressed) {
            driver.Release();
            _pressed = false;
        }
        return;
    }
    if (!_pressed) {
        _finger = Screen(*camera, _fingerWorld);
        if (_hand) _finger = _finger + _hand->Sway(_drawn, _current.routeLength);
        driver.Press(_finger);
        _pressed = true;
        return;
    }
    if (_routeIndex + 1 < _route.size()) {
        Vec3 target = _route[_routeIndex + 1];
        Vec3 was = _fingerWorld;
        _fingerWorld = Mathf::MoveTowards(_fingerWorld, target, _stepPerFrame);
        if (_fingerWorld == target) ++_routeIndex;
        _finger = Screen(*camera, _fingerWorld);
        if (_hand) {
            _drawn += Distance(was, _fingerWorld);
            _finger = _finger + _hand->Sway(_drawn, _current.routeLength);
        }
        driver.MoveTo(_finger);
        return;
    }
    // At the end marker but no path: the attempt was thrown away. Lift, widen the margins, retry.
    if (++_waitFrames > 20) {
        driver.Release();
        _pressed = false;
        _waitFrames = 0;
        if (++_attempts > 4 || !PlanRoute(scene)) {
            _current.outcome = "lost: could not draw a route";
            _result = _current;
            SetPhase(Phase::Ended);
        }
    }
}

std::optional<float> AutoPlayer::AimStep(Scene& scene) const {
    auto aim = AimAt(scene);
    if (!aim) return std::nullopt;
    float dx = Mathf::Clamp(aim->error * 0.8f, -14.0f, 14.0f);
    if (std::fabs(aim->error) < 1.0f) dx = 0;
    return dx;
}

std::optional<AutoPlayer::AimView> AutoPlayer::AimAt(Scene& scene) const {
    auto* car = scene.FindFirst<Car::CarPresenter>();
    Camera* camera = Camera::Main(scene);
    if (!car || !camera) return std::nullopt;
    Vec3 carPos = car->GetTransform().Position();
    // The boss, once it is out, is the one that can end the level at a blow; else the nearest enemy.
    Character::CharacterPresenter* target = nullptr;
    if (auto* boss = scene.FindFirst<Character::BossGiantPresenter>(); boss && Alive(boss)) target = boss;
    float best = 1e9f;
    if (!target)
        for (auto* e : OnLayer(scene, static_cast<int>(Layer::Enemy), false)) {
            if (!Alive(e)) continue;
            float d = Distance(e->GetTransform().Position(), carPos);
            if (d < best) {
                best = d;
                target = e;
            }
        }
    if (!target) return std::nullopt;
    // What the drag turns: the seated allies when there are any, else the camera.
    float aimYaw = camera->GetTransform().EulerAngles().y;
    for (auto* ally : OnLayer(scene, static_cast<int>(Layer::Ally), false))
        if (Alive(ally) && Distance(ally->GetTransform().Position(), carPos) < 3.0f) {
            aimYaw = ally->GetTransform().EulerAngles().y;
            break;
        }
    Vec3 to = target->GetTransform().Position() - carPos;
    float bearing = std::atan2(to.x, to.z) * Mathf::kRad2Deg;
    return AimView{target, Mathf::DeltaAngle(aimYaw, bearing)};
}

// Holds the finger and drags sideways so that the camera (and with it the seated allies, or the
// allies directly at the boss) turn toward the nearest living enemy.
void AutoPlayer::Aim(Scene& scene) {
    InputDriver& driver = _engine.Service<InputDriver>();
    auto* car = scene.FindFirst<Car::CarPresenter>();
    Camera* camera = Camera::Main(scene);
    if (!car || !camera) return;
    if (intent == Intent::HoldFire) {  // the finger leaves the screen once the route is drawn
        if (_pressed) driver.Release();
        _pressed = false;
        return;
    }
    const float w = static_cast<float>(_engine.ScreenWidth()), h = static_cast<float>(_engine.ScreenHeight());
    if (!_pressed) {
        _finger = {w * 0.5f, h * 0.45f};
        driver.Press(_finger);
        _pressed = true;
        return;
    }
    auto step = AimStep(scene);
    if (!step) return;
    float dx = *step;
    Vec2 next{_finger.x + dx, _finger.y};
    if (next.x < w * 0.08f || next.x > w * 0.92f) {
        // Out of room: lift and put the finger down again in the middle.
        driver.Release();
        _pressed = false;
        return;
    }
    _finger = next;
    driver.MoveTo(_finger);
}

// A person's finger during the drive: down, lifted or dragging as the hand decides.
void AutoPlayer::HandDrive(Scene& scene) {
    InputDriver& driver = _engine.Service<InputDriver>();
    if (intent == Intent::HoldFire) {
        if (_pressed) driver.Release();
        _pressed = false;
        return;
    }
    std::optional<HumanHand::Aim> aim;
    if (auto view = AimAt(scene)) aim = HumanHand::Aim{view->target, view->error};
    const Vec2 screen{static_cast<float>(_engine.ScreenWidth()), static_cast<float>(_engine.ScreenHeight())};
    std::optional<Vec2> was;
    if (_pressed) was = _finger;
    std::optional<Vec2> next = _hand->Drive(Time::GameTime(), was, aim, screen);
    if (!next) {
        if (_pressed) driver.Release();
        _pressed = false;
        return;
    }
    if (!_pressed)
        driver.Press(*next);
    else if (*next != _finger)
        driver.MoveTo(*next);
    _pressed = true;
    _finger = *next;
}

std::string AutoPlayer::HowLost(Scene& scene) const {
    auto* car = scene.FindFirstIncludingInactive<Car::CarPresenter>();
    if (!car) return "the car is gone";
    Vec3 at = car->GetTransform().Position();
    if (_touchedWater) return "the car drowned";
    for (Collider* c : Physics::OverlapSphere(scene, at, 0.5f, LayerBits::All(), QueryTriggers::Collide))
        if (c->Object().Name() == "BottomDeathTrigger") return "the car drowned";
    if (auto* boss = scene.FindFirst<Character::BossGiantPresenter>())
        if (Distance(boss->GetTransform().Position(), at) < 9.0f) return "the boss's club destroyed the car";
    return "the car's health ran out";
}

void AutoPlayer::Finish(Scene& scene, bool won) {
    InputDriver& driver = _engine.Service<InputDriver>();
    if (_pressed) driver.Release();
    _pressed = false;
    _current.outcome = won ? "won" : "lost: " + HowLost(scene);
    _current.frames = Time::FrameCount() - _startFrame;
    _current.gameSeconds = Time::GameTime() - _startTime;
    int alive = 0;  // the boss waits inactive: count health, not activity
    for (auto* e : OnLayer(scene, static_cast<int>(Layer::Enemy), true))
        if (!e->GetHealthSystem() || !e->GetHealthSystem()->Dead()) ++alive;
    _current.enemiesKilled = std::max(0, _enemiesAtStart - alive);
    if (auto* car = scene.FindFirstIncludingInactive<Car::CarPresenter>())
        _current.carHealth = std::max(0, car->Health());
    _current.bossSeconds = _bossSince < 0 ? 0 : Time::GameTime() - _bossSince;
    _result = _current;
    SetPhase(Phase::Ended);
    const char* method = won ? "LoadNextLevel" : "RestartScene";
    if (Button* b = ScreenFinger::FindButton(scene, method)) ScreenFinger::Tap(driver, *b);
}

std::optional<LevelResult> AutoPlayer::TakeResult() {
    auto r = _result;
    _result.reset();
    return r;
}

}  // namespace Quillway::Autoplay
