/*
 * Plays levels unattended by sending the touch events a player's finger would make. BeforeFrame,
 * called ahead of each engine frame, steps a phase machine from the menu through planning and
 * drawing the route to aiming during the drive, and ends when the win or lost panel shows.
 * PlanRoute supplies the world points that Draw drags the finger along, while Aim turns the angle
 * error from AimStep into sideways drags. The finger's state carries over between phases, and a
 * new scene load resets everything through StartLevel. Results wait in result_ until TakeResult
 * collects them.
 */
#include "autoplay/auto_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

AutoPlayer::AutoPlayer(Engine& engine) : engine_(engine) {}

const char* AutoPlayer::PhaseName() const {
    switch (phase_) {
        case Phase::WaitMenu: return "menu";
        case Phase::Plan: return "planning";
        case Phase::Draw: return "drawing";
        case Phase::Drive: return "driving";
        case Phase::Ended: return "ended";
    }
    return "";
}

// Compares before storing, so setting the current phase again reads as no change.
void AutoPlayer::SetPhase(Phase p) {
    phaseChanged_ = phase_ != p;
    phase_ = p;
}

// Gives the planned route as screen points, one per finger step, without sending any touch. It
// goes through PlanRoute, so it overwrites the stored route and the finger's place on it. Empty
// when there is no camera or no route.
std::vector<Vec2> AutoPlayer::ScreenRoute(Scene& scene) {
    std::vector<Vec2> points;
    Camera* camera = Camera::Main(scene);
    if (!camera || !PlanRoute(scene)) return points;
    points.push_back(Screen(*camera, route_.front()));
    for (size_t i = 1; i < route_.size(); ++i) {
        Vec3 a = route_[i - 1], b = route_[i];
        // Rounding up keeps each step within stepPerFrame_: a segment of 1.0 with a step of 0.3
        // gives 4 steps of 0.25. The minimum of one avoids dividing by zero when two points
        // coincide.
        int steps = std::max(1, static_cast<int>(std::ceil(Distance(a, b) / stepPerFrame_)));
        for (int k = 1; k <= steps; ++k)
            points.push_back(Screen(*camera, a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps))));
    }
    return points;
}

Vec2 AutoPlayer::Screen(const Camera& camera, Vec3 world) const {
    Vec3 s = camera.WorldToScreenPoint(world);
    return {s.x, s.y};
}

void AutoPlayer::StartLevel(Scene& scene) {
    scene_ = &scene;
    // Remembering the load count rather than the scene's name lets a restart of the same level
    // also be seen as a new one.
    sceneLoads_ = engine_.ScenesLoaded();
    route_.clear();
    routeIndex_ = 0;
    attempts_ = 0;
    pressed_ = false;
    waitFrames_ = 0;
    // Negative means the boss has not been seen yet.
    bossSince_ = -1;
    touchedWater_ = false;
    current_ = {};
    current_.scene = scene.Name();
    current_.number = engine_.Service<SettingsStore>().GetInt("NumLevel");
    startFrame_ = Time::FrameCount();
    startTime_ = Time::GameTime();
    // Inactive enemies are included so that this total can be compared with the count Finish
    // makes.
    enemiesAtStart_ = static_cast<int>(OnLayer(scene, static_cast<int>(Layer::Enemy), true).size());
    SetPhase(Phase::WaitMenu);
}

void AutoPlayer::BeforeFrame() {
    phaseChanged_ = false;
    Scene* scene = engine_.ActiveScene();
    if (!scene) return;
    // Has to come before anything that reads the phase or the route, which still belong to the
    // previous scene.
    if (engine_.ScenesLoaded() != sceneLoads_) StartLevel(*scene);
    auto* canvas = scene->FindFirst<CanvasControl>();
    if (!canvas) return;  // the boot scene
    std::string panel = canvas->ShownPanel();
    InputDriver& driver = engine_.Service<InputDriver>();
    // Waits until the driver has consumed the earlier gesture, so a new one is not piled on top of
    // it. The phases and the time limit wait too.
    if (driver.HasPendingEvents()) return;

    if (auto* car = scene->FindFirst<Car::CarPresenter>(); car && car->Trunk()) {
        // Keeps the peak, so passengers lost later do not lower the reported number.
        current_.alliesSeated = std::max(current_.alliesSeated, car->Trunk()->PassengerCount());
        // The water's trigger dooms the car a moment after its side touches it, wherever it stops.
        if (phase_ == Phase::Drive && !touchedWater_)
            for (Collider* c : Physics::OverlapSphere(*scene, car->GetTransform().Position(), 1.0f, LayerBits::All(),
                                                      QueryTriggers::Collide))
                touchedWater_ |= c->Object().Name() == "BottomDeathTrigger";
    }
    // This search skips inactive objects, so the boss's clock starts when it comes out, not when
    // the level loads.
    if (bossSince_ < 0 && scene->FindFirst<Character::BossGiantPresenter>()) bossSince_ = Time::GameTime();
    // The panel is checked before the phases run, so a level can end from whichever phase it is
    // in. Finish moves to Ended, which keeps the result from being recorded again while the panel
    // stays up.
    if (phase_ != Phase::Ended && (panel == "win" || panel == "lost")) {
        Finish(*scene, panel == "win");
        return;
    }
    switch (phase_) {
        case Phase::WaitMenu:
            // If the button is not there yet, the phase stays as it is and the next frame looks
            // again.
            if (panel == "menu")
                if (Button* play = ScreenFinger::FindButton(*scene, "LevelStart")) {
                    ScreenFinger::Tap(driver, *play);
                    SetPhase(Phase::Plan);
                }
            break;
        case Phase::Plan:
            // Planning happens on the fourth frame with the in-game panel up, as the counter
            // starts at zero.
            if (panel == "in-game" && ++waitFrames_ > 3) {
                if (PlanRoute(*scene))
                    SetPhase(Phase::Draw);
                else {
                    current_.outcome = "lost: no route from the start marker to the end marker";
                    result_ = current_;
                    SetPhase(Phase::Ended);
                }
            }
            break;
        case Phase::Draw: Draw(*scene); break;
        case Phase::Drive: Aim(*scene); break;
        case Phase::Ended: break;
    }
    // Measured in game time, so a slow machine does not lose a level. The result is stored first,
    // then the same scene is requested again, and its load makes StartLevel begin afresh.
    if (phase_ != Phase::Ended && Time::GameTime() - startTime_ > timeLimit) {
        current_.outcome = "lost: timed out";
        current_.frames = Time::FrameCount() - startFrame_;
        current_.gameSeconds = Time::GameTime() - startTime_;
        result_ = current_;
        SetPhase(Phase::Ended);
        if (pressed_) driver.Release();
        pressed_ = false;
        engine_.RequestSceneLoad(scene->Name());
    }
}

// Samples the ground between the two markers into a grid, widens the obstacles by a clearance and
// searches that grid. On success the finger is back at the start marker, ready for Draw. False
// means a marker, the camera or the path config is missing, or no clearance gave a route.
bool AutoPlayer::PlanRoute(Scene& scene) {
    auto* start = scene.FindFirst<Path::StartSegmentPoint>();
    auto* end = scene.FindFirst<Path::EndSegmentPoint>();
    Camera* camera = Camera::Main(scene);
    auto* path = Model::RequireConfig<Model::Path::PathConfigData>();
    if (!start || !end || !camera || !path) return false;
    Vec3 a = start->GetTransform().Position(), b = end->GetTransform().Position();
    // The route is planned at the height of the ground under the start marker. The ray starts 20
    // above the marker and reaches 40 below it; on a miss the marker's own height serves.
    RayHit ground;
    float groundY = a.y;
    if (Physics::Raycast(scene, a + Vec3{0, 20, 0}, Vec3::Down(), 60, LayerBits::Of(static_cast<int>(Layer::Ground)),
                         ground))
        groundY = ground.point.y;
    RouteSampler sampler;
    sampler.walkLayers = LayerBits::Of(static_cast<int>(Layer::Ground));
    sampler.walkLayers.Set(static_cast<int>(Layer::PathSegmentPoint));
    // Taken from the path config, so a change to its raycast layers reaches the planner as well.
    sampler.drawMask = LayerBits::FromList(path->raycastMaskLayers);
    for (Layer l : {Layer::PlayerCar, Layer::Character, Layer::Ally, Layer::Enemy})
        sampler.passLayers.Set(static_cast<int>(l));
    const Vec3 from{a.x, groundY, a.z}, to{b.x, groundY, b.z};
    sampler.markWater = intent == Intent::SeekWater;
    // Kept unchanged, because Inflate alters a grid in place and each narrower try must start from
    // the original.
    const RouteGrid open = sampler.Sample(scene, *camera, from, to, groundY);
    // Roomy first; tighter when a level leaves no room (or an attempt was thrown away).
    RouteGrid grid = open;
    // Seeking the water takes the narrowest way to it.
    float clearance = intent == Intent::SeekWater ? 0.8f : std::max(0.8f, 1.4f - 0.25f * attempts_);
    // A first attempt tries clearances of 1.4, 1.15, 0.9 and 0.8 until one gives a route. The stop
    // test at 0.85 lies between the last two, so it does not depend on an exact float comparison.
    while (true) {
        grid.Inflate(clearance);
        route_ = grid.FindRoute(from, to);
        if (!route_.empty() || clearance <= 0.85f) break;
        clearance = std::max(0.8f, clearance - 0.25f);
        grid = open;
    }
    // Prints the grid as the last clearance left it, highest z first: ~ for cheap cells, . for
    // walkable ones and # for the rest.
    if (std::getenv("QUILLWAY_AUTOPLAY_GRID")) {
        for (int z = grid.Height() - 1; z >= 0; --z) {
            std::string row;
            for (int x = 0; x < grid.Width(); ++x) row += grid.Cheap(x, z) ? '~' : grid.Walkable(x, z) ? '.' : '#';
            std::fprintf(stderr, "%s\n", row.c_str());
        }
        std::fprintf(stderr, "start %f %f end %f %f route %zu\n", a.x, a.z, b.x, b.z, route_.size());
    }
    if (route_.empty()) return false;
    // The search ran at ground height, so the ends are put back on the markers' exact positions
    // before the length is measured and the finger is placed.
    route_.front() = a;
    route_.back() = b;
    current_.routeLength = 0;
    for (size_t i = 1; i < route_.size(); ++i) current_.routeLength += Distance(route_[i - 1], route_[i]);
    routeIndex_ = 0;
    fingerWorld_ = a;
    return true;
}

// Sends at most one press or move per frame, so the drawer sees the finger travel along the route
// instead of jumping to its end.
void AutoPlayer::Draw(Scene& scene) {
    InputDriver& driver = engine_.Service<InputDriver>();
    Camera* camera = Camera::Main(scene);
    // The finished drawer is inactive, so a search for active objects alone would miss it and the
    // drive phase would never begin.
    auto* drawer = scene.FindFirstIncludingInactive<Path::PathDrawer>();
    if (!camera || !drawer) return;
    // The finger is still down here, and Aim takes over that same touch.
    if (!drawer->Object().ActiveSelf()) {  // the path is complete: the drawer switched itself off
        SetPhase(Phase::Drive);
        return;
    }
    if (!pressed_) {
        finger_ = Screen(*camera, fingerWorld_);
        driver.Press(finger_);
        pressed_ = true;
        return;
    }
    if (routeIndex_ + 1 < route_.size()) {
        Vec3 target = route_[routeIndex_ + 1];
        fingerWorld_ = Mathf::MoveTowards(fingerWorld_, target, stepPerFrame_);
        // The exact comparison relies on MoveTowards returning the target itself once it is within
        // a step. Stopping on each route point keeps the finger from cutting corners.
        if (fingerWorld_ == target) ++routeIndex_;
        finger_ = Screen(*camera, fingerWorld_);
        driver.MoveTo(finger_);
        return;
    }
    // At the end marker but no path: the attempt was thrown away. Lift, widen the margins, retry.
    if (++waitFrames_ > 20) {
        driver.Release();
        pressed_ = false;
        waitFrames_ = 0;
        // The count goes up before planning because PlanRoute reads it: the first retry starts at
        // a clearance of 1.15 instead of 1.4. After four retries the level is given up.
        if (++attempts_ > 4 || !PlanRoute(scene)) {
            current_.outcome = "lost: could not draw a route";
            result_ = current_;
            SetPhase(Phase::Ended);
        }
    }
}

// Works out this frame's sideways drag in pixels without sending it. No value means there is no
// car, camera or living target; zero means the aim is already close enough.
std::optional<float> AutoPlayer::AimStep(Scene& scene) const {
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
    // Allies have no seated flag here: the first living one within 3 units of the car is taken as
    // a passenger.
    for (auto* ally : OnLayer(scene, static_cast<int>(Layer::Ally), false))
        if (Alive(ally) && Distance(ally->GetTransform().Position(), carPos) < 3.0f) {
            aimYaw = ally->GetTransform().EulerAngles().y;
            break;
        }
    Vec3 to = target->GetTransform().Position() - carPos;
    // With x first, zero points along +z and grows toward +x, the same way as yaw: a target offset
    // of (3, 0, 3) lies at 45 degrees.
    float bearing = std::atan2(to.x, to.z) * Mathf::kRad2Deg;
    // Takes the short way round: from a yaw of 350 to a bearing of 10 the error is 20, not -340.
    float error = Mathf::DeltaAngle(aimYaw, bearing);
    // An error of 15 degrees drags 12 pixels; one of 20 would drag 16 and is held to 14.
    float dx = Mathf::Clamp(error * 0.8f, -14.0f, 14.0f);
    // Below one degree the finger rests, which prevents small swings back and forth around the
    // target.
    if (std::fabs(error) < 1.0f) dx = 0;
    return dx;
}

// Holds the finger and drags sideways so that the camera (and with it the seated allies, or the
// allies directly at the boss) turn toward the nearest living enemy.
void AutoPlayer::Aim(Scene& scene) {
    InputDriver& driver = engine_.Service<InputDriver>();
    auto* car = scene.FindFirst<Car::CarPresenter>();
    Camera* camera = Camera::Main(scene);
    if (!car || !camera) return;
    if (intent == Intent::HoldFire) {  // the finger leaves the screen once the route is drawn
        if (pressed_) driver.Release();
        pressed_ = false;
        return;
    }
    const float w = static_cast<float>(engine_.ScreenWidth()), h = static_cast<float>(engine_.ScreenHeight());
    // Reached after a lift, as the drawing touch is otherwise still held. Dragging waits for the
    // next frame, so the press is seen on its own.
    if (!pressed_) {
        finger_ = {w * 0.5f, h * 0.45f};
        driver.Press(finger_);
        pressed_ = true;
        return;
    }
    auto step = AimStep(scene);
    if (!step) return;
    float dx = *step;
    Vec2 next{finger_.x + dx, finger_.y};
    // On a screen 1000 wide the finger works between about 80 and 920, which leaves some 30 full
    // steps to either side of the middle.
    if (next.x < w * 0.08f || next.x > w * 0.92f) {
        // Out of room: lift and put the finger down again in the middle.
        driver.Release();
        pressed_ = false;
        return;
    }
    finger_ = next;
    driver.MoveTo(finger_);
}

// Works out the cause afterwards from where things stand, the first match winning. Inactive cars
// are searched too, since a lost car may be switched off.
std::string AutoPlayer::HowLost(Scene& scene) const {
    auto* car = scene.FindFirstIncludingInactive<Car::CarPresenter>();
    if (!car) return "the car is gone";
    Vec3 at = car->GetTransform().Position();
    // Remembered from the drive, because the car may have rolled clear of the trigger by the time
    // the panel shows.
    if (touchedWater_) return "the car drowned";
    for (Collider* c : Physics::OverlapSphere(scene, at, 0.5f, LayerBits::All(), QueryTriggers::Collide))
        if (c->Object().Name() == "BottomDeathTrigger") return "the car drowned";
    if (auto* boss = scene.FindFirst<Character::BossGiantPresenter>())
        if (Distance(boss->GetTransform().Position(), at) < 9.0f) return "the boss's club destroyed the car";
    return "the car's health ran out";
}

void AutoPlayer::Finish(Scene& scene, bool won) {
    InputDriver& driver = engine_.Service<InputDriver>();
    // The held drag has to end before the button tap below begins a touch of its own.
    if (pressed_) driver.Release();
    pressed_ = false;
    current_.outcome = won ? "won" : "lost: " + HowLost(scene);
    current_.frames = Time::FrameCount() - startFrame_;
    current_.gameSeconds = Time::GameTime() - startTime_;
    int alive = 0;  // the boss waits inactive: count health, not activity
    for (auto* e : OnLayer(scene, static_cast<int>(Layer::Enemy), true))
        if (!e->GetHealthSystem() || !e->GetHealthSystem()->Dead()) ++alive;
    // With 8 enemies at the start and 3 not dead now, 5 were killed; enemies whose objects are
    // gone count as killed too. The floor at zero covers enemies that appeared after the start.
    current_.enemiesKilled = std::max(0, enemiesAtStart_ - alive);
    if (auto* car = scene.FindFirstIncludingInactive<Car::CarPresenter>())
        current_.carHealth = std::max(0, car->Health());
    current_.bossSeconds = bossSince_ < 0 ? 0 : Time::GameTime() - bossSince_;
    result_ = current_;
    SetPhase(Phase::Ended);
    // The end panel's button is found by the method it calls, and tapping it loads the scene that
    // starts the next run.
    const char* method = won ? "LoadNextLevel" : "RestartScene";
    if (Button* b = ScreenFinger::FindButton(scene, method)) ScreenFinger::Tap(driver, *b);
}

// Hands each result out once; further calls return nothing until another level ends.
std::optional<LevelResult> AutoPlayer::TakeResult() {
    auto r = result_;
    result_.reset();
    return r;
}

}  // namespace Quillway::Autoplay
