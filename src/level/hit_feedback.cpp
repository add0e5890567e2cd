/*
 * Awake gathers the characters, the car and the barrels once, and Update then polls them: a drop
 * in health against the previous frame starts a flash, and a barrel found exploded starts a shake.
 * A flash swaps materials and puts the saved ones back when its time is over. LateUpdate turns the
 * shake's remaining time into the camera's offset. Only the sparks come by event, through a
 * subscription that OnDestroy takes back.
 */
#include "level/hit_feedback.h"

#include <algorithm>
#include <cmath>

#include "car/car_presenter.h"
#include "character/character_presenter.h"
#include "combat/barrel_presenter.h"
#include "combat/bullet.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/core/time.h"
#include "platform/render/renderable.h"
#include "platform/scene/camera.h"

namespace Quillway {

using namespace Platform;

QW_REGISTER_BEHAVIOUR(HitFeedback, "Quillway.HitFeedback");

void HitFeedback::Describe(TypeBuilder<HitFeedback>& t) {
    t.Field("sparkSample", &HitFeedback::sparkSample).Field("_flashSeconds", &HitFeedback::_flashSeconds);
    t.Field("_shakeSeconds", &HitFeedback::_shakeSeconds).Field("_shakeAmplitude", &HitFeedback::_shakeAmplitude);
}

namespace {
void CollectRenderers(Transform& t, std::vector<Renderable*>& out) {
    t.Owner().GetComponents(out);
    for (Transform* c : t.Children()) CollectRenderers(*c, out);
}
}  // namespace

void HitFeedback::Awake() {
    Scene& scene = GetScene();
    for (auto* c : scene.FindAll<Character::CharacterPresenter>(true)) {
        Watched w;
        w.object = &c->Object();
        w.presenter = c;
        _watched.push_back(std::move(w));
    }
    if (auto* car = scene.FindFirst<Car::CarPresenter>()) {
        Watched w;
        w.object = &car->Object();
        w.presenter = car;
        w.car = true;
        _watched.push_back(std::move(w));
    }
    // Room for each one's flash (and a few renderers more), so that a first hit grows no list.
    _renderers.reserve(64);
    for (auto& w : _watched) {
        // The baseline for Update: a blow that lands before the first Update still shows as a loss
        // against it.
        w.health = HealthOf(w);
        _renderers.clear();
        CollectRenderers(w.object->GetTransform(), _renderers);
        w.flashed.reserve(_renderers.size() + 4);
    }
    for (auto* b : scene.FindAll<interactiveObject::BarrelPresenter>(true)) _barrels.push_back({b, false});
    _camera = Camera::Main(scene);
    Character::Bullet::Impacted().Subscribe(this, &HitFeedback::OnBulletImpact);
    _subscribed = true;
}

void HitFeedback::OnDestroy() {
    if (_subscribed) Character::Bullet::Impacted().Unsubscribe(this, &HitFeedback::OnBulletImpact);
    // The camera can outlive this behaviour, so a shake cut short must not leave its offset
    // behind.
    if (_camera) _camera->shakeOffset = {0, 0, 0};
}

int HitFeedback::HealthOf(const Watched& w) const {
    if (!w.object) return 0;
    // The flag picks the type to cast to, so it must agree with the presenter that Awake stored.
    if (w.car) return static_cast<Car::CarPresenter*>(w.presenter)->Health();
    auto* h = static_cast<Character::CharacterPresenter*>(w.presenter)->GetHealthSystem();
    return h ? h->Health() : 0;
}

void HitFeedback::StartFlash(Watched& w) {
    // Materials are saved only when no flash is running. A second hit during a flash would
    // otherwise save the whitened material as the original; it just sets the time back to full.
    if (w.flashLeft <= 0) {
        _renderers.clear();
        CollectRenderers(w.object->GetTransform(), _renderers);
        w.flashed.clear();
        for (Renderable* r : _renderers) {
            w.flashed.push_back({r, r->material, r->SharedMaterial()});
            // A channel of 0.2 becomes 0.2 * 0.3 + 0.7 = 0.76 and a channel of 1 stays 1; alpha is
            // kept.
            Material& m = r->MaterialInstance();
            // Most of the way to white, unlit: reads as a flash in any light.
            m.color = {m.color.r * 0.3f + 0.7f, m.color.g * 0.3f + 0.7f, m.color.b * 0.3f + 0.7f, m.color.a};
            m.unlit = true;
        }
    }
    w.flashLeft = _flashSeconds;
}

void HitFeedback::EndFlash(Watched& w) {
    // A renderer destroyed during the flash is skipped.
    for (auto& f : w.flashed)
        if (Renderable* r = f.renderer.Get()) {
            r->SetMaterial(f.material);
            r->SetSharedMaterial(f.shared);
        }
    w.flashed.clear();
    w.flashLeft = 0;
}

bool HitFeedback::Flashing(const SceneObject& object) const {
    for (auto& w : _watched)
        if (w.object.Get() == &object) return w.flashLeft > 0;
    return false;
}

void HitFeedback::OnBulletImpact(Vec3 at) {
    if (sparkSample) sparkSample->Instantiate(GetScene(), at, Quat::Identity());
}

// With the car's 1.5 still running, a barrel's 1 keeps 1.5 and restarts the time; once the shake
// has run out, the same 1 counts as 1.
void HitFeedback::Shake(float strength) {
    // A blow during a shake makes it as strong as the stronger of the two, from the start again.
    _shakeStrength = std::max(_shakeLeft > 0 ? _shakeStrength : 0.0f, strength);
    _shakeLeft = _shakeSeconds;
}

void HitFeedback::Update() {
    for (auto& w : _watched) {
        if (!w.object) continue;
        const int health = HealthOf(w);
        if (health < w.health) {
            StartFlash(w);
            if (w.car && health <= 0) Shake(1.5f);
        }
        // Stored after gains too, so a loss is measured from the last frame: 50, 80, 70 flashes at
        // 70.
        w.health = health;
        if (w.flashLeft > 0) {
            w.flashLeft -= Time::DeltaTime();
            if (w.flashLeft <= 0) EndFlash(w);
        }
    }
    for (auto& b : _barrels) {
        if (b.exploded) continue;
        // A barrel that no longer exists counts as exploded. The flag keeps it to one shake for
        // each barrel.
        if (!b.barrel || b.barrel->CurrentState() == interactiveObject::BarrelPresenter::State::Exploded) {
            b.exploded = true;
            Shake(1);
        }
    }
}

// After the camera's own motion of the frame, so the offset is the last word on the picture.
void HitFeedback::LateUpdate() {
    Camera* camera = _camera.Get();
    if (!camera) return;
    // While time stands still the picture rests, but the remaining time is kept and the shake goes
    // on afterwards.
    if (_shakeLeft <= 0 || Time::EffectiveTimeScale() <= 0) {
        camera->shakeOffset = {0, 0, 0};
        return;
    }
    _shakeLeft -= Time::UnscaledDeltaTime();
    // Falls from 1 to 0 over the shake. With 0.175 of 0.35 seconds left it is 0.5, so strength 1.5
    // and amplitude 0.25 give 0.1875. The lower bound avoids a division by zero.
    const float fade = std::max(0.0f, _shakeLeft / std::max(_shakeSeconds, 1e-3f));
    const float a = _shakeAmplitude * _shakeStrength * fade;
    // The phase follows the frame count, and the two different factors keep the axes from moving
    // in step.
    const float t = static_cast<float>(Time::FrameCount());
    camera->shakeOffset = {a * std::sin(t * 2.3f), a * std::cos(t * 3.1f), 0};
    if (_shakeLeft <= 0) {
        camera->shakeOffset = {0, 0, 0};
        _shakeStrength = 0;
    }
}

}  // namespace Quillway
