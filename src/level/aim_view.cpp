#include "level/aim_view.h"

#include <algorithm>
#include <cmath>

#include "car/car_presenter.h"
#include "character/ally_presenter.h"
#include "character/enemy_checker.h"
#include "input/improved_touchpad.h"
#include "model/layer.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/ray_hit.h"
#include "platform/render/line_renderer.h"

namespace Quillway {

using namespace Platform;

QW_REGISTER_BEHAVIOUR(AimView, "Quillway.AimView");

void AimView::Describe(TypeBuilder<AimView>& t) {
    t.Field("_width", &AimView::_width).Field("_ringRadius", &AimView::_ringRadius);
    t.Field("_clearColor", &AimView::_clearColor).Field("_onTargetColor", &AimView::_onTargetColor);
}

namespace {

constexpr float kAbove = 0.07f;         // over the ground and the drawn road
constexpr double kTargetMemory = 0.15;  // seconds a sight's hit keeps the target (several physics steps)
constexpr int kRingPoints = 25;         // the last closes the ring

LineRenderer& MakeRibbon(Scene& scene, const char* name, float width) {
    SceneObject& o = scene.CreateObject(name);
    o.SetLayer(2);  // nothing casts against it
    LineRenderer& line = o.AddComponent<LineRenderer>();
    line.width = width;
    line.material.unlit = true;
    line.material.transparent = true;
    return line;
}

}  // namespace

void AimView::Awake() {
    Scene& scene = GetScene();
    _car = scene.FindFirst<Car::CarPresenter>();
    _touchpad = scene.FindFirstIncludingInactive<Input::ImprovedTouchpad>();
    scene.ForEach<Character::AllyPresenter>(true, [this](Character::AllyPresenter* a) {
        _allies.emplace_back(a);
        if (auto* sight = a->Object().GetComponent<Character::EnemyChecker>()) {
            sight->RaycastHit.Subscribe(this, &AimView::OnSight);
            _sights.emplace_back(sight);
            _sightDistance = sight->sightDistance;
        }
    });
    if (!_car || _allies.empty()) return;
    _line = &MakeRibbon(scene, "AimLine", _width);
    _ring = &MakeRibbon(scene, "AimTarget", _width * 0.8f);
    _line->Object().SetActive(false);
    _ring->Object().SetActive(false);
    _points.reserve(kRingPoints);
}

void AimView::OnDestroy() {
    for (auto& sight : _sights)
        if (sight) sight->RaycastHit.Unsubscribe(this, &AimView::OnSight);
}

void AimView::OnSight(const RayHit& hit) {
    if (!hit.object || hit.object->Layer() != static_cast<int>(Model::Layer::Enemy)) return;
    _target = hit.object;
    _targetPoint = hit.point;
    _targetAt = Time::GameTime();
}

bool AimView::Shown() const { return _line && _line->Object().ActiveSelf(); }

bool AimView::OnTarget() const { return Shown() && _ring && _ring->Object().ActiveSelf(); }

Color4 AimView::LineColor() const { return _line ? _line->GetMaterial().color : Color4{}; }

void AimView::LateUpdate() {
    if (!_line) return;
    Vec3 from{}, aim{};
    int seated = 0;
    for (const auto& ally : _allies) {
        if (!ally || !ally->IsPickUpped() || !ally->Object().ActiveInHierarchy()) continue;
        from += ally->GetTransform().Position();
        aim += ally->GetTransform().Forward();
        ++seated;
    }
    aim.y = 0;
    const float aimLength = std::sqrt(aim.x * aim.x + aim.z * aim.z);
    const bool canShoot =
        seated > 0 && aimLength > 1e-3f && !_car->Dead() && _touchpad && _touchpad->Object().ActiveInHierarchy();
    _line->Object().SetActive(canShoot);
    SceneObject* target = Time::GameTime() - _targetAt <= kTargetMemory ? _target.Get() : nullptr;
    if (target && !target->ActiveInHierarchy()) target = nullptr;
    _ring->Object().SetActive(canShoot && target);
    if (!canShoot) return;

    from = from / static_cast<float>(seated);
    aim = aim / aimLength;
    float length = _sightDistance;
    if (target) {
        const Vec3 to = _targetPoint - from;
        length = std::clamp(to.x * aim.x + to.z * aim.z, 1.0f, _sightDistance);
    }
    const Vec3 ground{from.x, kAbove, from.z};
    _points.assign({ground + aim * 0.8f, ground + aim * length});
    _line->SetPositions(_points);
    _line->MaterialInstance().color = target ? _onTargetColor : _clearColor;
    if (!target) return;

    const Vec3 centre = target->GetTransform().Position();
    _points.clear();
    for (int i = 0; i < kRingPoints; ++i) {
        const float a = static_cast<float>(i) / (kRingPoints - 1) * 6.2831853f;
        _points.push_back({centre.x + std::cos(a) * _ringRadius, kAbove, centre.z + std::sin(a) * _ringRadius});
    }
    _ring->SetPositions(_points);
    _ring->MaterialInstance().color = _onTargetColor;
}

}  // namespace Quillway
