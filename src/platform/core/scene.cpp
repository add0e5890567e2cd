#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/template.h"
#include "platform/core/type_registry.h"

namespace Quillway::Platform {

Scene::Scene(std::string name) : name_(std::move(name)) {
    // Room for a level's behaviours, tasks and delayed calls: one enabled or started mid-level
    // (an ally seated, a panel shown) then joins its lists without growing them.
    for (auto* list : {&updates_, &lateUpdates_, &fixedUpdates_, &snapshot_}) list->reserve(512);
    pendingStart_.reserve(64);
    startBatch_.reserve(64);
    tasks_.reserve(64);
    dueTasks_.reserve(64);
    invokes_.reserve(16);
}

Scene::~Scene() {
    // Disable then destroy every behaviour while the modules still exist.
    for (auto& o : objects_)
        for (auto& c : o->components_) {
            if (c->live_) Disable(*c);
        }
    for (auto& o : objects_)
        for (auto& c : o->components_)
            if (c->awoken_) c->OnDestroy();
    for (auto& t : tasks_)
        if (t.handle) t.handle.destroy();
    tasks_.clear();
    // Children first is not needed: objects are destroyed after all hooks ran.
    objects_.clear();
    matches_.clear();
    modules_.clear();
    modulesBySlot_.clear();
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject& o = *objects_.back();
    o.serial_ = ++objectSerial_;
    if (parent) o.GetTransform().SetParent(parent, false);
    return o;
}

SceneObject* Scene::Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
    return t.Instantiate(*this, position, rotation, parent);
}

void Scene::Destroy(SceneObject& object) {
    if (object.destroyed_) return;
    CollectForDestroy(object, destroyQueue_);
}

void Scene::CollectForDestroy(SceneObject& o, std::vector<SceneObject*>& out) {
    // Parents before children, depth first, without recursion: a deep chain cannot exhaust the stack.
    std::vector<SceneObject*> stack{&o};
    while (!stack.empty()) {
        SceneObject* next = stack.back();
        stack.pop_back();
        next->destroyed_ = true;
        out.push_back(next);
        const auto& children = next->GetTransform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->Owner());
    }
}

void Scene::Start() {
    if (started_) return;
    started_ = true;
    std::vector<Behaviour*> all;
    for (auto& o : objects_)
        if (o->ActiveInHierarchy())
            for (auto& c : o->components_) all.push_back(c.get());
    WakeAndEnable(all);
}

void Scene::ResumeWaking() {
    if (--wakeSuspended_ > 0) return;
    std::vector<Behaviour*> all;
    all.swap(pendingWake_);
    std::erase_if(all, [](Behaviour* b) { return b->object_->destroyed_ || !b->object_->ActiveInHierarchy(); });
    WakeAndEnable(all);
}

// Groups behaviours by execution order; in each group all creation steps, then all enable steps.
void Scene::WakeAndEnable(std::vector<Behaviour*>& all) {
    std::stable_sort(all.begin(), all.end(),
                     [](Behaviour* a, Behaviour* b) { return a->executionOrder_ < b->executionOrder_; });
    for (size_t i = 0; i < all.size();) {
        size_t j = i;
        while (j < all.size() && all[j]->executionOrder_ == all[i]->executionOrder_) ++j;
        for (size_t k = i; k < j; ++k)
            if (!all[k]->awoken_ && all[k]->object_->ActiveInHierarchy()) Wake(*all[k]);
        for (size_t k = i; k < j; ++k)
            if (all[k]->enabled_ && all[k]->object_->ActiveInHierarchy()) Enable(*all[k]);
        i = j;
    }
}

void Scene::OnBehaviourAttached(Behaviour& b) {
    // A component joins its object's end, so it goes after every match of an object as old.
    const uint64_t serial = b.object_->serial_;
    for (auto& index : matches_)
        if (void* t = index && index->cast ? index->cast(&b) : nullptr) {
            auto at = std::upper_bound(index->found.begin(), index->found.end(), serial,
                                       [](uint64_t s, const TypeMatch& m) { return s < m.serial; });
            index->found.insert(at, {&b, t, serial});
        }
    if (!started_) return;
    if (wakeSuspended_ > 0) {
        pendingWake_.push_back(&b);
        return;
    }
    if (!b.object_->ActiveInHierarchy()) return;
    Wake(b);
    if (b.enabled_ && b.object_->ActiveInHierarchy()) Enable(b);
}

void Scene::Wake(Behaviour& b) {
    if (b.awoken_) return;
    b.awoken_ = true;
    b.Awake();
}

void Scene::Enable(Behaviour& b) {
    if (b.live_ || !b.awoken_ || b.object_->destroyed_) return;
    b.live_ = true;
    if (b.hooks_ & kHookUpdate) InsertSorted(updates_, &b);
    if (b.hooks_ & kHookLateUpdate) InsertSorted(lateUpdates_, &b);
    if (b.hooks_ & kHookFixedUpdate) InsertSorted(fixedUpdates_, &b);
    if (!b.started_) pendingStart_.push_back(&b);
    b.OnEnable();
}

void Scene::Disable(Behaviour& b) {
    if (!b.live_) return;
    b.live_ = false;
    Erase(updates_, &b);
    Erase(lateUpdates_, &b);
    Erase(fixedUpdates_, &b);
    b.OnDisable();
}

void Scene::InsertSorted(std::vector<Behaviour*>& list, Behaviour* b) {
    auto it = std::upper_bound(list.begin(), list.end(), b->executionOrder_,
                               [](int order, Behaviour* x) { return order < x->executionOrder_; });
    list.insert(it, b);
}

void Scene::Erase(std::vector<Behaviour*>& list, Behaviour* b) {
    auto it = std::find(list.begin(), list.end(), b);
    if (it != list.end()) list.erase(it);
}

template <class F>
void Scene::RunList(std::vector<Behaviour*>& list, F&& f) {
    // A snapshot: hooks may enable, disable or create behaviours. Those created now wait a frame.
    std::vector<Behaviour*> snap;
    snap.swap(snapshot_);
    snap.assign(list.begin(), list.end());
    for (Behaviour* b : snap)
        if (b->live_ && !b->object_->destroyed_) f(*b);
    snap.clear();
    snapshot_.swap(snap);
}

void Scene::RunStartSteps() {
    // Behaviours enabled by a Start hook get their own Start in this same phase.
    // The batch swaps buffers with the pending list, so both keep their room; stable_sort takes a
    // buffer of its own, so it runs only when the orders are mixed.
    auto byOrder = [](Behaviour* a, Behaviour* b) { return a->executionOrder_ < b->executionOrder_; };
    while (!pendingStart_.empty()) {
        startBatch_.swap(pendingStart_);
        if (!std::is_sorted(startBatch_.begin(), startBatch_.end(), byOrder))
            std::stable_sort(startBatch_.begin(), startBatch_.end(), byOrder);
        for (Behaviour* b : startBatch_) {
            if (b->started_ || !b->live_ || b->object_->destroyed_) continue;
            b->started_ = true;
            b->Start();
        }
        startBatch_.clear();
    }
}

void Scene::RunFixedUpdates() {
    RunList(fixedUpdates_, [](Behaviour& b) { b.FixedUpdate(); });
}
void Scene::RunUpdates() {
    RunList(updates_, [](Behaviour& b) {
        if (b.started_) b.Update();
    });
}
void Scene::RunLateUpdates() {
    RunList(lateUpdates_, [](Behaviour& b) {
        if (b.started_) b.LateUpdate();
    });
}

void Scene::StartTask(Behaviour& owner, FrameTask task) {
    if (!task.Valid()) return;
    tasks_.push_back({&owner, task.Release()});
    ResumeTask(tasks_.size() - 1);
}

void Scene::ResumeTask(size_t index) {
    // The slot may move while the task runs (it can start tasks), so re-find it by handle.
    FrameTask::Handle h = tasks_[index].handle;
    tasks_[index].running = true;
    h.promise().wait = FrameTask::WaitKind::None;
    h.resume();
    auto it = std::find_if(tasks_.begin(), tasks_.end(), [h](const TaskSlot& s) { return s.handle == h; });
    if (it == tasks_.end()) return;
    it->running = false;
    it->waited = 0;
    if (h.promise().failed) Log::Error("A frame task of '" + it->owner->Object().Name() + "' ended with an exception.");
    if (h.done() || it->stopped) {
        h.destroy();
        tasks_.erase(it);
    }
}

void Scene::StopTasks(const Behaviour& owner) {
    for (size_t i = 0; i < tasks_.size();) {
        TaskSlot& t = tasks_[i];
        if (t.owner != &owner) {
            ++i;
            continue;
        }
        if (t.running) {
            // Destroyed once it suspends; destroying a running coroutine is not allowed.
            t.stopped = true;
            ++i;
        } else {
            t.handle.destroy();
            tasks_.erase(tasks_.begin() + static_cast<long>(i));
        }
    }
}

int Scene::RunningTaskCount(const Behaviour* owner) const {
    int n = 0;
    for (auto& t : tasks_)
        if (!t.stopped && (!owner || t.owner == owner)) ++n;
    return n;
}

void Scene::RunFrameTasks(float dt) {
    // Tasks started during this phase ran their first step already; they resume next frame.
    std::vector<FrameTask::Handle> due = std::move(dueTasks_);
    due.clear();
    for (auto& t : tasks_) {
        if (t.stopped || t.running) continue;
        auto& p = t.handle.promise();
        if (p.wait == FrameTask::WaitKind::Seconds) {
            t.waited += dt;
            if (t.waited < p.seconds) continue;
        }
        due.push_back(t.handle);
    }
    for (FrameTask::Handle h : due) {
        auto it = std::find_if(tasks_.begin(), tasks_.end(), [h](const TaskSlot& s) { return s.handle == h; });
        if (it == tasks_.end() || it->stopped) continue;
        ResumeTask(static_cast<size_t>(it - tasks_.begin()));
    }
    dueTasks_ = std::move(due);
    // Delayed calls.
    for (size_t i = 0, n = invokes_.size(); i < n && i < invokes_.size(); ++i) {
        InvokeSlot& s = invokes_[i];
        if (s.cancelled) continue;
        s.remaining -= dt;
        if (s.remaining > 0) continue;
        s.cancelled = true;
        Behaviour* target = s.target;
        std::string method = std::move(s.method);  // the slot is dropped below
        if (!target->object_->destroyed_ && !TypeRegistry::Get().CallMethod(*target, method))
            Log::Error("Invoke: " + TypeRegistry::Get().NameOf(*target) + " has no method '" + method + "'.");
    }
    std::erase_if(invokes_, [](const InvokeSlot& s) { return s.cancelled; });
}

void Scene::Invoke(Behaviour& target, std::string_view method, float seconds) {
    invokes_.push_back({&target, std::string(method), seconds});
}

void Scene::CancelInvokes(const Behaviour& target) {
    for (auto& s : invokes_)
        if (s.target == &target) s.cancelled = true;
}

SceneObject* Scene::FindObject(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->Name() == name) return o.get();
    return nullptr;
}

DrawnPoses& Scene::PrepareDrawnPoses() {
    for (auto* m : moduleOrder_) m->PoseForDrawing(*this, drawn_);
    return drawn_;
}

void Scene::FlushDestroyed() {
    drawn_.ClearFollowers();
    if (destroyQueue_.empty()) return;
    std::vector<SceneObject*> queue;
    queue.swap(destroyQueue_);
    for (SceneObject* o : queue)
        for (auto& c : o->components_) {
            Disable(*c);
            StopTasks(*c);
            CancelInvokes(*c);
        }
    for (SceneObject* o : queue)
        for (auto& c : o->components_) {
            std::erase(pendingStart_, c.get());
            if (c->awoken_) c->OnDestroy();
        }
    for (SceneObject* o : queue) {
        Transform& t = o->GetTransform();
        if (t.Parent() && !t.Parent()->Owner().destroyed_) t.SetParent(nullptr, false);
    }
    for (auto& index : matches_)
        if (index) std::erase_if(index->found, [](const TypeMatch& m) { return !Live(m); });
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; });
}

}  // namespace Quillway::Platform
