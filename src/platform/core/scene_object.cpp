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
    // Snapshots, since hooks may add components or children, on stacks kept for their capacity
    // (a panel switched on mid-level allocates nothing): each call uses the part it pushed, by
    // index, as nested calls push beyond it and take their parts back off.
    static thread_local std::vector<Behaviour*> comps;
    static thread_local std::vector<Transform*> kids;
    const size_t c0 = comps.size();
    for (auto& c : components_) comps.push_back(c.get());
    const size_t c1 = comps.size();
    if (now) {
        for (size_t i = c0; i < c1; ++i)
            if (!comps[i]->awoken_) scene_->Wake(*comps[i]);
        for (size_t i = c0; i < c1; ++i)
            if (comps[i]->enabled_ && ActiveInHierarchy()) scene_->Enable(*comps[i]);
    } else {
        for (size_t i = c0; i < c1; ++i) {
            scene_->Disable(*comps[i]);
            scene_->StopTasks(*comps[i]);
        }
    }
    comps.resize(c0);
    const size_t k0 = kids.size();
    for (Transform* c : transform_.Children()) kids.push_back(c);
    const size_t k1 = kids.size();
    for (size_t i = k0; i < k1; ++i) {
        SceneObject& child = kids[i]->Owner();
        if (child.activeSelf_) child.PropagateActive(wasActive);
    }
    kids.resize(k0);
}

}  // namespace Quillway::Platform
