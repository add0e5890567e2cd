#pragma once
#include <cstdint>
#include <memory>

#include "core/i_tickable.h"
#include "path/line_renderer_drawer.h"
#include "platform/animation/animator.h"
#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/render/sprite_renderer.h"
#include "tutorial/i_pencil_animation_system.h"

namespace Quillway::Platform {
class Animation;
class LineRenderer;
}  // namespace Quillway::Platform
namespace Quillway::Model::Tutorial {
class TutorialConfigData;
}
namespace Quillway {
class Timers;
}
namespace Quillway::Path {
class PathDrawer;
}

namespace Quillway::Tutorial {

// The tutorial pencil: a set time after the level begins, and again after every failed attempt,
// it shows its sprite and its draw animation moves the nib along the route, leaving a line; then
// the pencil and the line play their disappearing animations and, after the same pause, the
// demonstration repeats. It vanishes as soon as the player's finger reaches the start marker
// and switches itself off for good once the player's path is complete. Its pauses run on the
// level's timers, so nothing happens while the game is frozen.
class PencilPathDrawer : public Platform::Behaviour, public ITickable {
public:
    enum class Phase : int32_t { Wait = 0, Drawing = 1, EndPointReached = 2 };

    Platform::Ref<Platform::Transform> nib;
    Platform::Ref<Platform::Animator> animator;
    Platform::Ref<Platform::SpriteRenderer> spriteRenderer;

    // Called once by the level root during its creation step, after this pencil's own.
    void Init(const Model::Tutorial::TutorialConfigData& data, Timers& timers);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    Phase CurrentPhase() const { return _phase; }
    // Nullptr until Init.
    const Path::LineRendererDrawer* LineDrawer() const { return _lineDrawer.get(); }
    Platform::LineRenderer* Line() const { return _lineRenderer.Get(); }

    static void Describe(Platform::TypeBuilder<PencilPathDrawer>& t) {
        t.Field("nib", &PencilPathDrawer::nib).Field("animator", &PencilPathDrawer::animator);
        t.Field("spriteRenderer", &PencilPathDrawer::spriteRenderer);
    }

private:
    void Setup();
    void SpawnLineSample();
    void StartTimer();
    void PencilStartDrawing();
    void RestartSystem();
    void ShowSprite(bool shown);

    void OnCarPathCreationStarted();
    void OnCarPathCreationWaiting();
    void OnCarPathEndPointReached();
    void OnPencilDrawFinished();
    void OnPencilDisappeared();

    Platform::Ref<Path::PathDrawer> _pathDrawer;
    Platform::Ref<IPencilAnimationSystem> _animationSystem;
    const Model::Tutorial::TutorialConfigData* _data = nullptr;
    Platform::Ref<Platform::LineRenderer> _lineRenderer;
    Platform::Ref<Platform::Animation> _lineAnimation;
    std::unique_ptr<Path::LineRendererDrawer> _lineDrawer;
    Timers* _timers = nullptr;
    Phase _phase = Phase::Wait;
};

}  // namespace Quillway::Tutorial
