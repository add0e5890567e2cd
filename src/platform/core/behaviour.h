#pragma once
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/frame_task.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"

namespace Quillway::Platform {

class Collider;
struct Collision;
struct PointerEvent;
class Scene;

// Which optional hooks a behaviour type overrides; lets the scene skip the rest each frame.
enum HookBits : unsigned {
    kHookUpdate = 1u << 0,
    kHookLateUpdate = 1u << 1,
    kHookFixedUpdate = 1u << 2,
};

// A component attached to a scene object. The scene calls its hooks in the frame order:
// Awake (creation) once, when its object is first active; OnEnable / OnDisable whenever it
// becomes active and enabled or stops being so; Start once before its first Update; Update,
// LateUpdate and FixedUpdate while active and enabled; OnDestroy when its object is removed.
// Physics and pointer reports arrive while the object is active, even if the behaviour is
// disabled. Lower execution orders run first in every phase (set `kExecutionOrder` on a type).
class Behaviour : public Object {
public:
    static constexpr int kExecutionOrder = 0;
    ~Behaviour() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDestroy() {}

    // Physics reports, handed out after each physics step.
    virtual void OnContactBegin(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    // Pointer reports for widgets of the screen overlay.
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    // A tap (press and release) on a collider of this object, through the main camera.
    virtual void OnTapped() {}

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    SceneObject& Object() const { return *object_; }
    Transform& GetTransform() const { return object_->GetTransform(); }
    Scene& GetScene() const { return object_->GetScene(); }
    template <class T>
    T* GetComponent() const {
        return object_->GetComponent<T>();
    }

    // Starts a task on this behaviour: its first step runs now, inside this call.
    void StartTask(FrameTask task);
    // Stops every task started on this behaviour; a stopped task never resumes.
    void StopAllTasks();
    // Calls the registered method `name` after `seconds` of game time.
    void Invoke(std::string_view method, float seconds);

    bool Started() const { return started_; }

private:
    friend class SceneObject;
    friend class Scene;
    friend void PrepareBehaviour(Behaviour& b, int executionOrder, unsigned hooks);
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // inside the scene's active lists (OnEnable ran, OnDisable not yet)
    int executionOrder_ = 0;
    unsigned hooks_ = 0;
};

template <class T>
constexpr unsigned HooksOf() {
    unsigned h = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) h |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) h |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) h |= kHookFixedUpdate;
    return h;
}

// Sets up the bookkeeping that AddComponent needs; used by the content loader for registered types.
void PrepareBehaviour(Behaviour& b, int executionOrder, unsigned hooks);

template <class T, class... A>
T& SceneObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *owned;
    PrepareBehaviour(ref, T::kExecutionOrder, HooksOf<T>());
    AttachComponent(std::move(owned));
    return ref;
}

// Depth first, each object before its children and children in order, on a kept stack rather
// than by recursion, so that a subtree of any depth is searched.
template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    static thread_local std::vector<const SceneObject*> stack;
    const size_t base = stack.size();
    stack.push_back(this);
    T* found = nullptr;
    while (stack.size() > base) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (!includeInactive && !o->ActiveInHierarchy()) continue;
        if ((found = o->GetComponent<T>())) break;
        const auto& children = o->transform_.Children();
        for (size_t i = children.size(); i-- > 0;) stack.push_back(&children[i]->Owner());
    }
    stack.resize(base);
    return found;
}

}  // namespace Quillway::Platform
