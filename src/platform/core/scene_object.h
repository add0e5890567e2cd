#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace Quillway::Platform {

class Behaviour;
class Scene;

// An object of the scene: a name, an active flag, a physics layer, a transform and the
// behaviours attached to it. Created and owned by its Scene; destroyed at the end of a frame.
class SceneObject : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    Scene& GetScene() const { return *scene_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    bool ActiveSelf() const { return activeSelf_; }
    // Kept between changes of any object's flag or parent, so asking every object of a deep
    // chain costs the chain once, not once per object.
    bool ActiveInHierarchy() const;
    // Activation runs the enable steps (and first the creation steps of never-woken behaviours);
    // deactivation runs the disable steps and stops the frame tasks of the behaviours below.
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }
    // Sets the flag alone, for the content loader while nothing in the object has woken yet.
    void SetActiveSelfForLoad(bool active) {
        activeSelf_ = active;
        HierarchyChanged();
    }

    template <class T, class... A>
    T& AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    template <class T>
    void GetComponents(std::vector<T*>& into) const {  // appended, into a list kept for its room
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) into.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Behaviour>>& Components() const { return components_; }

private:
    friend class Scene;
    friend class Behaviour;
    friend class Transform;
    // Forgets every kept ActiveInHierarchy (a flag or a parent changed somewhere).
    static void HierarchyChanged();
    friend Behaviour& AddBehaviourOf(SceneObject& o, std::unique_ptr<Behaviour> b, int order, unsigned hooks);
    void AttachComponent(std::unique_ptr<Behaviour> b);
    void PropagateActive(bool wasActive);

    Scene* scene_;
    std::string name_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    mutable bool activeKept_ = false;
    mutable uint64_t activeKeptAt_ = 0;  // the change count activeKept_ holds for; 0: never
    uint64_t serial_ = 0;                // creation order within the scene
    Transform transform_;
    std::vector<std::unique_ptr<Behaviour>> components_;
};

}  // namespace Quillway::Platform
