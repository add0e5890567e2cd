#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/scene_object.h"

namespace Quillway::Platform {

const std::shared_ptr<LifeFlag>& LifeOfTransform(const Transform* t) { return t->Owner().Life(); }

Vec3 Transform::Position() const {
    if (!parent_) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

Quat Transform::Rotation() const {
    if (!parent_) return localRotation_;
    return (parent_->Rotation() * localRotation_).Normalized();
}

Vec3 Transform::LossyScale() const {
    if (!parent_) return localScale_;
    return Scale(parent_->LossyScale(), localScale_);
}

Vec3 Transform::TransformPoint(Vec3 local) const { return Position() + Rotation() * Scale(LossyScale(), local); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 d = Rotation().Inverse() * (world - Position());
    Vec3 s = LossyScale();
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void Transform::SetPosition(Vec3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(Quat q) { SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q : q); }

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent_ ? parent_->LossyScale() : Vec3::One();
        localScale_ = {ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                       ps.z != 0 ? scale.z / ps.z : scale.z};
    }
    Touch();
}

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

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

unsigned Transform::Version() const {
    unsigned v = version_;
    for (Transform* p = parent_; p; p = p->parent_) v += p->version_ * 2654435761u;
    return v;
}

}  // namespace Quillway::Platform
