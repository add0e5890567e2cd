#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace Quillway::Platform {

const std::shared_ptr<LifeFlag>& LifeOfTransform(const Transform* t) { return t->Owner().Life(); }

const Transform::WorldPose& Transform::World() const {
    auto compose = [](const Transform* const* chain, size_t n) {
        const Transform* root = chain[n - 1];
        WorldPose w{root->localPosition_, root->localRotation_, root->localScale_};
        for (size_t i = n - 1; i-- > 0;) {
            const Transform* c = chain[i];
            // The same operations, in the same order, as composing parent by parent.
            w.position = w.position + w.rotation * Scale(w.scale, c->localPosition_);
            w.rotation = (w.rotation * c->localRotation_).Normalized();
            w.scale = Scale(w.scale, c->localScale_);
        }
        return w;
    };
    KeptPose& k = kept_;
    // The chain, this transform first: a shallow one on the stack, a deep one (never kept) in a
    // buffer reused between calls, so that neither costs recursion or an allocation.
    const Transform* shallow[kKeptDepth];
    int depth = 0;
    const Transform* p = this;
    for (; p && depth < kKeptDepth; p = p->parent_) shallow[depth++] = p;
    if (p) {
        thread_local std::vector<const Transform*> deep;
        deep.assign(shallow, shallow + depth);
        for (; p; p = p->parent_) deep.push_back(p);
        k.depth = 0;
        k.pose = compose(deep.data(), deep.size());
        return k.pose;
    }
    if (k.depth == depth) {
        int i = 0;
        while (i < depth && k.chain[i] == shallow[i] && k.versions[i] == shallow[i]->version_) ++i;
        if (i == depth) return k.pose;
    }
    k.pose = compose(shallow, static_cast<size_t>(depth));
    for (int i = 0; i < depth; ++i) {
        k.chain[i] = shallow[i];
        k.versions[i] = shallow[i]->version_;
    }
    k.depth = depth;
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
    SceneObject::HierarchyChanged();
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
