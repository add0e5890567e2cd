#include "platform/core/scene_object.h"

#include "platform/core/behaviour.h"
#include "platform/core/scene.h"

namespace Quillway::Platform {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (!t->Owner().activeSelf_) return false;
    return true;
}

void SceneObject::AttachComponent(std::unique_ptr<Behaviour> b) {
    b->object_ = this;
    components_.push_back(std::move(b));
    scene_->OnBehaviourAttached(*components_.back());
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    PropagateActive(was);
}

// Brings behaviours in line with the new activity of this object and its children.
void SceneObject::PropagateActive(bool wasActive) {
    bool now = ActiveInHierarchy();
    if (now == wasActive || !scene_->Started()) return;
    // Snapshot: hooks may add components or children.
    std::vector<Behaviour*> comps;
    for (auto& c : components_) comps.push_back(c.get());
    if (now) {
        for (Behaviour* b : comps)
            if (!b->awoken_) scene_->Wake(*b);
        for (Behaviour* b : comps)
            if (b->enabled_ && ActiveInHierarchy()) scene_->Enable(*b);
    } else {
        for (Behaviour* b : comps) {
            scene_->Disable(*b);
            scene_->StopTasks(*b);
        }
    }
    std::vector<Transform*> kids = transform_.Children();
    for (Transform* c : kids) {
        SceneObject& child = c->Owner();
        if (child.activeSelf_) child.PropagateActive(wasActive);
    }
}

}  // namespace Quillway::Platform
