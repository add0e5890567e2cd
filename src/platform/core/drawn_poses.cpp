#include "platform/core/drawn_poses.h"

#include <algorithm>

#include "platform/core/transform.h"

namespace Quillway::Platform {

void DrawnPoses::Place(Transform& t, Vec3 position, Quat rotation) {
    int depth = 0;
    for (const Transform* p = t.Parent(); p; p = p->Parent()) ++depth;
    placed_.push_back({&t, position, rotation, depth});
}

void DrawnPoses::Follow(Transform& follower, const Transform& leader) { followers_.push_back({&follower, &leader}); }

DrawnPoses::Scope::Scope(DrawnPoses& poses) : poses_(poses) { poses_.Apply(); }
DrawnPoses::Scope::~Scope() { poses_.Restore(); }

void DrawnPoses::Apply() {
    saved_.clear();
    if (placed_.empty()) return;
    // Parents first, so a placed child lands where it is drawn under its drawn parent.
    std::stable_sort(placed_.begin(), placed_.end(),
                     [](const Placed& a, const Placed& b) { return a.depth < b.depth; });
    leadersTrue_.clear();
    for (const Follower& f : followers_) leadersTrue_.push_back(f.leader->Position());
    for (const Placed& p : placed_) {
        saved_.push_back({p.t, p.t->LocalPosition(), p.t->LocalRotation()});
        p.t->SetDrawnPose(p.position, p.rotation);
    }
    for (size_t i = 0; i < followers_.size(); ++i) {
        Transform& t = *followers_[i].t;
        const Vec3 shift = followers_[i].leader->Position() - leadersTrue_[i];
        if (shift == Vec3{}) continue;
        saved_.push_back({&t, t.LocalPosition(), t.LocalRotation()});
        t.SetDrawnPose(t.Position() + shift, t.Rotation());
    }
}

void DrawnPoses::Restore() {
    // The last set first: a transform placed twice gets its first saved (true) pose back.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        it->t->PutBackTruePose(it->localPosition, it->localRotation);
    saved_.clear();
    placed_.clear();
}

}  // namespace Quillway::Platform
