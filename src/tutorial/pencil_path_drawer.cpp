/*
 * Runs a looping demonstration: a timer starts the drawing, Update feeds the nib's position into
 * the line while the phase is Drawing, and the animation system's two events first begin the
 * disappearance, then reset everything and start the timer again. Events from the path drawer can
 * cut into that loop at any moment and go through the same RestartSystem. Awake finds both
 * partners before OnEnable subscribes to them, and Init has to supply the configuration and the
 * timers before a countdown can run.
 */
#include "tutorial/pencil_path_drawer.h"

#include "core/timers.h"
#include "model/tutorial/tutorial_config_data.h"
#include "path/path_drawer.h"
#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "tutorial/pencil_animation_system.h"

namespace Quillway::Tutorial {

QW_REGISTER_BEHAVIOUR(PencilPathDrawer, "Quillway.Tutorial.PencilPathDrawer");

void PencilPathDrawer::Awake() {
    // Either lookup may come back empty; later uses check for null, so the pencil then works
    // without that partner's events.
    _pathDrawer = GetScene().FindFirstIncludingInactive<Path::PathDrawer>();
    _animationSystem = static_cast<IPencilAnimationSystem*>(GetScene().FindFirst<PencilAnimationSystem>());
}

void PencilPathDrawer::OnEnable() {
    if (Path::PathDrawer* drawer = _pathDrawer.Get()) {
        drawer->PathCreationStarted.Subscribe(this, &PencilPathDrawer::OnCarPathCreationStarted);
        drawer->PathCreationWaiting.Subscribe(this, &PencilPathDrawer::OnCarPathCreationWaiting);
        drawer->EndPointReached.Subscribe(this, &PencilPathDrawer::OnCarPathEndPointReached);
    }
    if (IPencilAnimationSystem* animation = _animationSystem.Get()) {
        animation->DrawFinished().Subscribe(this, &PencilPathDrawer::OnPencilDrawFinished);
        animation->DisappearFinished().Subscribe(this, &PencilPathDrawer::OnPencilDisappeared);
    }
}

void PencilPathDrawer::OnDisable() {
    // Mirrors OnEnable pair by pair, so switching the pencil off and on again does not leave a
    // handler subscribed twice.
    if (Path::PathDrawer* drawer = _pathDrawer.Get()) {
        drawer->PathCreationStarted.Unsubscribe(this, &PencilPathDrawer::OnCarPathCreationStarted);
        drawer->PathCreationWaiting.Unsubscribe(this, &PencilPathDrawer::OnCarPathCreationWaiting);
        drawer->EndPointReached.Unsubscribe(this, &PencilPathDrawer::OnCarPathEndPointReached);
    }
    if (IPencilAnimationSystem* animation = _animationSystem.Get()) {
        animation->DrawFinished().Unsubscribe(this, &PencilPathDrawer::OnPencilDrawFinished);
        animation->DisappearFinished().Unsubscribe(this, &PencilPathDrawer::OnPencilDisappeared);
    }
}

void PencilPathDrawer::Init(const Model::Tutorial::TutorialConfigData& data, Timers& timers) {
    _data = &data;
    _timers = &timers;
    // The order matters: the line must exist before Update can extend it, and the animation system
    // needs its animator before the timer fires, since Draw without one does nothing.
    Setup();
    if (IPencilAnimationSystem* animation = _animationSystem.Get())
        animation->Init(animator.Get(), data.animationStates);
    StartTimer();
}

void PencilPathDrawer::Setup() {
    SpawnLineSample();
    // Built after the spawn because it works on the line renderer found there.
    _lineDrawer = std::make_unique<Path::LineRendererDrawer>(_lineRenderer.Get(), _data->pointMinDistance);
    _phase = Phase::Wait;
}

void PencilPathDrawer::SpawnLineSample() {
    if (!_data->lineSample) return;
    Platform::SceneObject* line = _data->lineSample->Instantiate(GetScene(), Vec3::Zero(), Quat::Euler(90, 0, 0));
    if (!line) return;
    _lineRenderer = line->GetComponentInChildren<Platform::LineRenderer>(true);
    _lineAnimation = line->GetComponentInChildren<Platform::Animation>(true);
}

void PencilPathDrawer::StartTimer() {
    // A waiting event that arrives before Init is dropped here; Init starts the first countdown
    // itself.
    if (!_timers) return;
    // Registered with this pencil as the owner, which lets RestartSystem cancel it through
    // StopAll(this).
    _timers->Start(this, _data->appearanceTimer, [this] { PencilStartDrawing(); });
}

void PencilPathDrawer::PencilStartDrawing() {
    // A pencil switched off while its timer was pending stays off.
    if (!IsActiveAndEnabled()) return;
    ShowSprite(true);
    _phase = Phase::Drawing;
    if (IPencilAnimationSystem* animation = _animationSystem.Get()) animation->Draw();
}

void PencilPathDrawer::Update() {
    // The nib's trail, thinned by the drawer's spacing; it grows until the system restarts.
    if (_phase != Phase::Drawing || !_lineDrawer) return;
    if (Platform::Transform* tip = nib.Get()) _lineDrawer->AddPoint(tip->Position());
}

void PencilPathDrawer::OnPencilDrawFinished() {
    // The phase stays Drawing during the disappearance, so Update goes on offering points until
    // OnPencilDisappeared resets it.
    if (IPencilAnimationSystem* animation = _animationSystem.Get()) animation->Disappear();
    if (Platform::Animation* line = _lineAnimation.Get()) line->Play();
}

void PencilPathDrawer::OnPencilDisappeared() {
    // The restart must come first: its StopAll would cancel a countdown started ahead of it, and
    // the loop would end.
    RestartSystem();
    StartTimer();
}

void PencilPathDrawer::RestartSystem() {
    ShowSprite(false);
    // Without this, a countdown begun earlier could bring the sprite back while the player is
    // drawing.
    if (_timers) _timers->StopAll(this);
    _phase = Phase::Wait;
    if (_lineDrawer) _lineDrawer->Reset();
    if (IPencilAnimationSystem* animation = _animationSystem.Get()) animation->Idle();
}

void PencilPathDrawer::ShowSprite(bool shown) {
    if (Platform::SpriteRenderer* sprite = spriteRenderer.Get()) sprite->SetVisible(shown);
}

// No countdown is started here; that is left to the waiting event.
void PencilPathDrawer::OnCarPathCreationStarted() { RestartSystem(); }

void PencilPathDrawer::OnCarPathCreationWaiting() { StartTimer(); }

void PencilPathDrawer::OnCarPathEndPointReached() {
    // Resetting first cancels the countdown and clears the trail before the object is switched
    // off.
    RestartSystem();
    Object().SetActive(false);
}

}  // namespace Quillway::Tutorial
