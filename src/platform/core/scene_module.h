#pragma once

namespace Quillway::Platform {

class DrawnPoses;
class Scene;

// A per-scene engine system (physics world, widget router, animation, render data). Created on
// first use through Scene::Module<T>() and owned by the scene; the frame loop calls its hooks in
// the phases of the frame order. Modules are destroyed after every scene object is gone.
class SceneModule {
public:
    virtual ~SceneModule() = default;
    virtual void RouteInput(Scene&) {}                   // phase 2
    virtual void StepPhysics(Scene&, float /*dt*/) {}    // phase 4, after the physics-step hooks
    virtual void DispatchPhysicsReports(Scene&) {}       // phase 4, after each step
    virtual void Animate(Scene&, float /*dt*/) {}        // phase 7
    virtual void PoseForDrawing(Scene&, DrawnPoses&) {}  // phase 9, before a picture is drawn
    virtual void EndOfFrame(Scene&) {}                   // phase 10, after destruction
};

}  // namespace Quillway::Platform
