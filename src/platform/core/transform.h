#pragma once
#include <string_view>
#include <vector>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

class SceneObject;

// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
// World values are composed from the parent's when read and kept until this transform or a
// parent moves: a move marks the transforms below as changed (stopping at those already marked),
// so reading every pose of a chain of any depth composes each link once.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    SceneObject& Owner() const { return *owner_; }

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(Quat q) {
        localRotation_ = q.Normalized();
        Touch();
    }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Touch();
    }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

    Vec3 Position() const { return parent_ ? World().position : localPosition_; }
    Quat Rotation() const { return parent_ ? World().rotation : localRotation_; }
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    Vec3 LossyScale() const { return parent_ ? World().scale : localScale_; }
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    void SetPositionAndRotation(Vec3 p, Quat q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }

    Transform* Parent() const { return parent_; }
    // Re-parents; with keepWorld the world pose stays as it was.
    // Refuses (false, with a log line) a parent that is this transform or one of its descendants.
    bool SetParent(Transform* parent, bool keepWorld = true);
    bool IsAncestorOf(const Transform& other) const;
    // The loader's attach: no ring check (it checked the file's parent links as a whole, in
    // linear time) and the local pose kept.
    void AttachForLoad(Transform* parent);
    const std::vector<Transform*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* Child(int i) const { return children_[i]; }
    Transform* Find(std::string_view name) const;  // direct child by name; "a/b" walks down

    // Differs from any value it had before whenever this transform or a parent moved since;
    // lets caches (physics) spot changes.
    unsigned Version() const {
        World();
        return worldVersion_;
    }
    // Differs from any value it had before whenever the chain of parents above this transform
    // changed since (a re-parenting here or above), so that caches of what the chain holds (a
    // collider's body) need not walk it to notice.
    unsigned LineageVersion() const;

    // For the picture only (DrawnPoses): a world pose set without counting as a move, so caches
    // of the true pose (physics) see none; PutBackTruePose restores the local pose saved and
    // leaves every pose below composed again, as it was.
    void SetDrawnPose(Vec3 position, Quat rotation);
    void PutBackTruePose(Vec3 localPosition, Quat localRotation);

private:
    struct WorldPose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    const WorldPose& World() const;
    void Touch() {
        if (!changed_) MarkBelow(&Transform::changed_, &Transform::worldVersion_);
    }
    // Sets `mark` on this transform and those below it, down to the ones already marked, counting
    // each newly marked one in its `version` (when one is given).
    void MarkBelow(bool Transform::*mark, unsigned Transform::*version);
    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    // The kept world pose, unless changed_; a changed transform's children are changed too.
    mutable WorldPose world_{};
    mutable bool changed_ = true;
    mutable unsigned worldVersion_ = 0;  // counts the times changed_ was set
    // Marked like changed_ (a marked transform has every one below it marked) on a re-parenting,
    // and cleared up the chain when read.
    mutable bool lineageChanged_ = true;
    mutable unsigned lineageVersion_ = 0;
};

}  // namespace Quillway::Platform
