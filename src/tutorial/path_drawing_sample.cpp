/*
 * Wires up the path-drawing sample in Awake, then advances its timers every frame. The ray caster
 * and the pencil are connected independently, so a scene lacking one still gets the other.
 */
#include "tutorial/path_drawing_sample.h"

#include "input/improved_touchpad.h"
#include "model/require_config.h"
#include "model/tutorial/tutorial_config_data.h"
#include "path/camera_raycaster.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/scene/camera.h"
#include "tutorial/pencil_path_drawer.h"

namespace Quillway::Tutorial {

QW_REGISTER_BEHAVIOUR(PathDrawingSample, "Quillway.Tutorial.PathDrawingSample");

void PathDrawingSample::Awake() {
    Platform::Scene& scene = GetScene();
    if (auto* caster = scene.FindFirst<Path::CameraRaycaster>())
        caster->Init(Platform::Camera::Main(scene), scene.FindFirstIncludingInactive<Input::ImprovedTouchpad>());
    auto* pencil = scene.FindFirst<PencilPathDrawer>();
    const auto* tutorial = Model::RequireConfig<Model::Tutorial::TutorialConfigData>();
    // The pencil starts only when both it and the tutorial config were found; its timers then
    // advance through Update below.
    if (pencil && tutorial) pencil->Init(*tutorial, _timers);
}

void PathDrawingSample::Update() { _timers.UpdateLocal(Platform::Time::DeltaTime()); }

}  // namespace Quillway::Tutorial
