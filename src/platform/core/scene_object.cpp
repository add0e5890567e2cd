#include "platform/core/scene_object.h"

#include <algorithm>
#include <atomic>

#include "platform/core/behaviour.h"
#include "platform/core/scene.h"

namespace Quillway::Platform {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

namespace {
// Counts changes of active flags and parents, in every scene. A scene is used by one thread; the
// count is shared, so it is atomic.
std::atomic<uint64_t> hierarchyChanges{1};
}  // namespace

void SceneObject::HierarchyChanged() { hierarchyChanges.fetch_add(1, std::memory_order_relaxed); }

bool SceneObject::ActiveInHierarchy() const {
    const uint64_t now = hierarchyChanges.load(std::memory_order_relaxed);
    if (activeKeptAt_ == now) return activeKept_;
    // Up to the first object known since the last change, then down again keeping each answer:
    // no recursion, and each object of a chain is walked once per change.
    static thread_local std::vector<const SceneObject*> walk;
    bool active = true;
    for (const SceneObject* o = this; o;) {
        if (o->activeKeptAt_ == now) {
            active = o->activeKept_;
            break;
        }
        walk.push_back(o);
        const Transform* parent = o->transform_.Parent();
        o = parent ? &parent->Owner() : nullptr;
    }
    for (size_t i = walk.size(); i-- > 0;) {
        active = active && walk[i]->activeSelf_;
        walk[i]->activeKept_ = active;
        walk[i]->activeKeptAt_ = now;
    }
    walk.clear();
    return active;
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
    HierarchyChanged();
    PropagateActive(was);
}

// Brings behaviours in line with the new activity of this object and its children, parents
// before children, depth first, without recursion: a deep chain cannot exhaust the stack.
void SceneObject::PropagateActive(bool wasActive) {
    if (!scene_->Started()) return;
    // Snapshots, since hooks may add components or children, on stacks kept for their capacity
    // (a panel switched on mid-level allocates nothing): each call uses the part it pushed, by
    // index, as nested calls push beyond it and take their parts back off.
    static thread_local std::vector<Behaviour*> comps;
    static thread_local std::vector<SceneObject*> pending;
    const size_t p0 = pending.size();
    pending.push_back(this);
    while (pending.size() > p0) {
        SceneObject& o = *pending.back();
        pending.pop_back();
        // A child switched off on its own (by now) keeps its state; so does one already in step.
        if ((&o != this && !o.activeSelf_) || o.ActiveInHierarchy() == wasActive) continue;
        const bool now = !wasActive;
        const size_t c0 = comps.size();
        for (auto& c : o.components_) comps.push_back(c.get());
        const size_t c1 = comps.size();
        if (now) {
            for (size_t i = c0; i < c1; ++i)
                if (!comps[i]->awoken_) scene_->Wake(*comps[i]);
            for (size_t i = c0; i < c1; ++i)
                if (comps[i]->enabled_ && o.ActiveInHierarchy()) scene_->Enable(*comps[i]);
        } else {
            for (size_t i = c0; i < c1; ++i) {
                scene_->Disable(*comps[i]);
                scene_->StopTasks(*comps[i]);
            }
        }
        comps.resize(c0);
        // The children in order: pushed last to first, so the first is visited next.
        const size_t k0 = pending.size();
        for (Transform* c : o.transform_.Children()) pending.push_back(&c->Owner());
        std::reverse(pending.begin() + static_cast<long>(k0), pending.end());
    }
}

}  // namespace Quillway::Platform
