#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/drawn_poses.h"
#include "platform/core/frame_task.h"
#include "platform/core/scene_module.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_slot.h"
#include "platform/math/quat.h"

namespace Quillway::Platform {

class Template;

// Owns every scene object of a loaded scene and runs the per-scene phases of the frame.
// The scene changes only at known points: objects created during a phase take part from the
// next phase on, and destruction is deferred to the end of the frame.
class Scene {
public:
    explicit Scene(std::string name = "Scene");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }

    // A new object at the root of the scene. Until the scene is started (Start()), behaviours
    // added to objects wait; afterwards they wake at once.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Copies a template (a scene fragment) into the scene at a world pose; returns its root.
    SceneObject* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
    void Destroy(SceneObject& object);  // removed, with its children, at the end of the frame

    // Creation then enable steps of every behaviour, by execution order. Called once after load.
    void Start();
    bool Started() const { return started_; }

    // Lookups by type. First active: the first enabled behaviour of type T on an active object.
    template <class T>
    T* FindFirst() const {
        for (const TypeMatch& m : Matches<T>())
            if (Live(m) && m.component->Object().ActiveInHierarchy() && m.component->Enabled())
                return static_cast<T*>(m.cast);
        return nullptr;
    }
    // Calls f with each behaviour FindAll would return, in the same order, without a list: for
    // per-frame walks. Behaviours f adds are visited too.
    template <class T, class F>
    void ForEach(bool includeInactive, F&& f) const {
        const std::vector<TypeMatch>& found = Matches<T>();
        for (size_t i = 0; i < found.size(); ++i) {
            const TypeMatch m = found[i];
            if (Live(m) && (includeInactive || (m.component->Object().ActiveInHierarchy() && m.component->Enabled())))
                f(static_cast<T*>(m.cast));
        }
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEach<T>(includeInactive, [&out](T* t) { out.push_back(t); });
        return out;
    }
    template <class T>
    T* FindFirstIncludingInactive() const {
        for (const TypeMatch& m : Matches<T>())
            if (Live(m)) return static_cast<T*>(m.cast);
        return nullptr;
    }
    SceneObject* FindObject(std::string_view name) const;
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }

    template <class T>
    T& Module() {
        const std::size_t slot = TypeSlot<TypeFamily::SceneModule, T>();
        if (slot < modulesBySlot_.size() && modulesBySlot_[slot]) return static_cast<T&>(*modulesBySlot_[slot]);
        auto m = std::make_unique<T>(*this);
        T& ref = *m;
        modules_.emplace(typeid(T), std::move(m));
        if (modulesBySlot_.size() <= slot) modulesBySlot_.resize(slot + 1);
        modulesBySlot_[slot] = &ref;
        moduleOrder_.push_back(&ref);
        return ref;
    }
    template <class T>
    T* FindModule() const {
        const std::size_t slot = TypeSlot<TypeFamily::SceneModule, T>();
        return slot < modulesBySlot_.size() ? static_cast<T*>(modulesBySlot_[slot]) : nullptr;
    }
    const std::vector<SceneModule*>& Modules() const { return moduleOrder_; }
    // What the next picture draws away from the true poses. PrepareDrawnPoses asks the modules
    // for theirs (phase 9, only when a picture is drawn); draw inside a DrawnPoses::Scope.
    DrawnPoses& Drawn() { return drawn_; }
    DrawnPoses& PrepareDrawnPoses();

    // The phases of one frame that belong to the scene, in frame order (see Engine::RunFrame).
    void RunStartSteps();
    void RunFixedUpdates();
    void RunUpdates();
    void RunFrameTasks(float dt);
    void RunLateUpdates();
    void FlushDestroyed();

    // Frame tasks and delayed calls (used through Behaviour).
    void StartTask(Behaviour& owner, FrameTask task);
    void StopTasks(const Behaviour& owner);
    void Invoke(Behaviour& target, std::string_view method, float seconds);
    void CancelInvokes(const Behaviour& target);
    int RunningTaskCount(const Behaviour* owner = nullptr) const;

    // While building objects from content, behaviours added to a started scene wait for their
    // fields; the outermost ResumeWaking wakes and enables them by execution order.
    void SuspendWaking() { ++wakeSuspended_; }
    void ResumeWaking();

    // Bookkeeping called by SceneObject and Behaviour.
    void OnBehaviourAttached(Behaviour& b);
    void Wake(Behaviour& b);
    void Enable(Behaviour& b);
    void Disable(Behaviour& b);

private:
    // The behaviours of one type in scene order, found by one walk on the first lookup and then
    // kept up to date as behaviours are added and objects removed: cameras, renderers and players
    // look types up every frame, and a walk with a cast per component would cost the whole scene.
    struct TypeMatch {
        Behaviour* component;
        void* cast;       // the component as the looked-up type
        uint64_t serial;  // its object's place in creation (and scene) order
    };
    struct TypeIndex {
        void* (*cast)(Behaviour*) = nullptr;
        std::vector<TypeMatch> found;
    };
    template <class T>
    static void* CastTo(Behaviour* b) {
        T* t = dynamic_cast<T*>(b);
        return t ? static_cast<void*>(t) : nullptr;
    }
    template <class T>
    const std::vector<TypeMatch>& Matches() const {
        const std::size_t slot = TypeSlot<TypeFamily::SceneSearch, T>();
        if (slot >= matches_.size()) matches_.resize(slot + 1);
        if (!matches_[slot]) matches_[slot] = std::make_unique<TypeIndex>();
        TypeIndex& index = *matches_[slot];
        if (!index.cast) {
            index.cast = &CastTo<T>;
            for (auto& o : objects_)
                for (auto& c : o->components_)
                    if (void* t = CastTo<T>(c.get())) index.found.push_back({c.get(), t, o->serial_});
        }
        return index.found;
    }
    static bool Live(const TypeMatch& m) { return !m.component->Object().destroyed_; }

    struct TaskSlot {
        Behaviour* owner;
        FrameTask::Handle handle;
        float waited = 0;
        bool stopped = false;
        bool running = false;
    };
    struct InvokeSlot {
        Behaviour* target;
        std::string method;
        float remaining;
        bool cancelled = false;
    };
    void ResumeTask(size_t index);
    void WakeAndEnable(std::vector<Behaviour*>& all);
    void CollectForDestroy(SceneObject& o, std::vector<SceneObject*>& out);
    void InsertSorted(std::vector<Behaviour*>& list, Behaviour* b);
    static void Erase(std::vector<Behaviour*>& list, Behaviour* b);
    template <class F>
    void RunList(std::vector<Behaviour*>& list, F&& f);

    std::string name_;
    DrawnPoses drawn_;
    bool started_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Behaviour*> updates_, lateUpdates_, fixedUpdates_, pendingStart_;
    std::vector<Behaviour*> snapshot_;
    std::vector<Behaviour*> startBatch_;  // RunStartSteps' batch, kept for its capacity
    std::vector<Behaviour*> pendingWake_;
    int wakeSuspended_ = 0;
    std::vector<TaskSlot> tasks_;
    std::vector<InvokeSlot> invokes_;
    std::vector<FrameTask::Handle> dueTasks_;  // RunFrameTasks' list, kept for its capacity
    std::vector<SceneObject*> destroyQueue_;
    std::unordered_map<std::type_index, std::unique_ptr<SceneModule>> modules_;
    std::vector<SceneModule*> moduleOrder_;
    std::vector<SceneModule*> modulesBySlot_;  // by TypeSlot; null for a module not made
    // By TypeSlot; each index stays where it is while the list grows (a walk over one type's
    // matches may look up another type).
    mutable std::vector<std::unique_ptr<TypeIndex>> matches_;
    uint64_t objectSerial_ = 0;
};

}  // namespace Quillway::Platform
