#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace Quillway::Platform {

const std::shared_ptr<LifeFlag>& LifeOfTransform(const Transform* t) { return t->Owner().Life(); }

// The chain from the root down to t, kept in a buffer reused between calls so that world values
// of deep chains cost one walk and no recursion.
const Transform::WorldPose& Transform::World() const {
    KeptPose& k = kept_;
    if (k.depth > 0) {
        int i = 0;
        const Transform* p = this;
        for (; p && i < k.depth; p = p->parent_, ++i)
            if (k.chain[i] != p || k.versions[i] != p->version_) break;
        if (!p && i == k.depth) return k.pose;
    }
    thread_local std::vector<const Transform*> chain;
    const size_t base = chain.size();  // re-entrant: a nested call works above this mark
    for (const Transform* p = this; p; p = p->parent_) chain.push_back(p);
    const Transform* root = chain.back();
    WorldPose w{root->localPosition_, root->localRotation_, root->localScale_};
    for (size_t i = chain.size() - 1; i-- > base;) {
        const Transform* c = chain[i];
        // The same operations, in the same order, as composing parent by parent.
        w.position = w.position + w.rotation * Scale(w.scale, c->localPosition_);
        w.rotation = (w.rotation * c->localRotation_).Normalized();
        w.scale = Scale(w.scale, c->localScale_);
    }
    const size_t depth = chain.size() - base;
    k.depth = 0;
    if (depth <= kKeptDepth) {
        for (size_t i = 0; i < depth; ++i) {
            k.chain[i] = chain[base + i];
            k.versions[i] = chain[base + i]->version_;
        }
        k.depth = static_cast<int>(depth);
    }
    k.pose = w;
    chain.resize(base);
    return k.pose;
}

Vec3 Transform::TransformPoint(Vec3 local) const { return Position() + Rotation() * Scale(LossyScale(), local); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 d = Rotation().Inverse() * (world - Position());
    Vec3 s = LossyScale();
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void Transform::SetPosition(Vec3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(Quat q) { SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q : q); }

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
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    AttachForLoad(parent);
    SetPosition(pos);
    SetRotation(rot);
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
