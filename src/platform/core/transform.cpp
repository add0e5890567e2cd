#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace Quillway::Platform {

const std::shared_ptr<LifeFlag>& LifeOfTransform(const Transform* t) { return t->Owner().Life(); }

const Transform::WorldPose& Transform::World() const {
    if (!changed_) return world_;
    // Up to the first kept pose, then down composing parent by parent: no recursion, and each
    // link is composed once, so a chain of any depth costs its length.
    static thread_local std::vector<const Transform*> chain;
    for (const Transform* t = this; t && t->changed_; t = t->parent_) chain.push_back(t);
    for (size_t i = chain.size(); i-- > 0;) {
        const Transform* c = chain[i];
        if (!c->parent_) {
            c->world_ = {c->localPosition_, c->localRotation_, c->localScale_};
        } else {
            const WorldPose& w = c->parent_->world_;
            c->world_.position = w.position + w.rotation * Scale(w.scale, c->localPosition_);
            c->world_.rotation = (w.rotation * c->localRotation_).Normalized();
            c->world_.scale = Scale(w.scale, c->localScale_);
        }
        c->changed_ = false;
    }
    chain.clear();
    return world_;
}

void Transform::MarkBelow(bool Transform::*mark, unsigned Transform::*version) {
    // A transform already marked has every one below it marked: the walk stops there.
    static thread_local std::vector<Transform*> stack;
    const size_t base = stack.size();
    stack.push_back(this);
    while (stack.size() > base) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->*mark) continue;
        t->*mark = true;
        if (version) ++(t->*version);
        for (Transform* c : t->children_)
            if (!(c->*mark)) stack.push_back(c);
    }
}

unsigned Transform::LineageVersion() const {
    // Clearing the marks from here up keeps the rule that a marked transform has every one below
    // it marked; each mark is cleared once, so reading every link of a chain costs its length.
    for (const Transform* t = this; t && t->lineageChanged_; t = t->parent_) t->lineageChanged_ = false;
    return lineageVersion_;
}

Vec3 Transform::TransformPoint(Vec3 local) const { return Position() + Rotation() * Scale(LossyScale(), local); }

// Undoes TransformPoint in reverse order. With no rotation, position x 10 and scale 2, world x 14
// gives 4 / 2 = 2. An axis scaled to 0 has no inverse and yields 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 d = Rotation().Inverse() * (world - Position());
    Vec3 s = LossyScale();
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void Transform::SetPosition(Vec3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(Quat q) { SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q : q); }

void Transform::SetDrawnPose(Vec3 position, Quat rotation) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
    localRotation_ = parent_ ? parent_->Rotation().Inverse() * rotation : rotation;
    localRotation_ = localRotation_.Normalized();
    if (!changed_) MarkBelow(&Transform::changed_, nullptr);
}

void Transform::PutBackTruePose(Vec3 localPosition, Quat localRotation) {
    localPosition_ = localPosition;
    localRotation_ = localRotation;
    if (!changed_) MarkBelow(&Transform::changed_, nullptr);
    // Composed at once: a pose left marked would hide the next true move from Version().
    static thread_local std::vector<const Transform*> stack;
    stack.push_back(this);
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        t->World();
        for (const Transform* c : t->children_) stack.push_back(c);
    }
}

bool Transform::IsAncestorOf(const Transform& other) const {
    for (const Transform* p = other.parent_; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

bool Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return true;
    if (parent == this || (parent && IsAncestorOf(*parent))) {
        Log::Error("Transform: '" + parent->Owner().Name() + "' cannot become the parent of '" + Owner().Name() +
                   "': it is " + (parent == this ? "the object itself" : "one of its children") +
                   ", and the parent links would close a ring");
        return false;
    }
    if (!keepWorld) {
        AttachForLoad(parent);
        return true;
    }
    // Read before relinking, since these getters answer through the current parent.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    AttachForLoad(parent);
    SetPosition(pos);
    SetRotation(rot);
    // World scale 3 under a parent of scale 2 becomes local 1.5; on an axis where the parent's
    // scale is 0, the world value is stored as it is.
    Vec3 ps = parent_ ? parent_->LossyScale() : Vec3::One();
    localScale_ = {ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                   ps.z != 0 ? scale.z / ps.z : scale.z};
    Touch();
    return true;
}

void Transform::AttachForLoad(Transform* parent) {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    SceneObject::HierarchyChanged();
    if (!lineageChanged_) MarkBelow(&Transform::lineageChanged_, &Transform::lineageVersion_);
    Touch();
}

// Siblings may share a name: for "a/b", a first "a" without a "b" does not end the search, and the
// next "a" is tried.
Transform* Transform::Find(std::string_view name) const {
    auto slash = name.find('/');
    std::string_view head = name.substr(0, slash);
    for (Transform* c : children_) {
        if (c->Owner().Name() == head) {
            if (slash == std::string_view::npos) return c;
            if (Transform* t = c->Find(name.substr(slash + 1))) return t;
        }
    }
    return nullptr;
}

}  // namespace Quillway::Platform
