#include "platform/nav/nav_mesh_agent.h"

#include "platform/content/reflect.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "platform/nav/navigation_system.h"

namespace Quillway::Platform {

QW_REGISTER_BEHAVIOUR(NavMeshAgent, "Platform.NavMeshAgent");

void NavMeshAgent::Describe(TypeBuilder<NavMeshAgent>& t) {
    t.Field("speed", &NavMeshAgent::speed).Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    t.Field("updateRotation", &NavMeshAgent::updateRotation);
}

bool NavMeshAgent::SetDestination(Vec3 destination) {
    destination_ = destination;
    hasDestination_ = true;
    return Plan();
}

bool NavMeshAgent::Plan() {
    auto& nav = GetScene().Module<NavigationSystem>();
    planVersion_ = nav.Version();
    corners_.clear();
    next_ = 0;
    pending_ = !nav.HasData();
    // hasDestination_ stays true here, so Update plans again when the version changes.
    if (pending_) return false;
    corners_ = nav.FindPath(GetTransform().Position(), destination_);
    // An unreachable target is dropped, so Update does not retry it on later mesh changes.
    if (corners_.empty()) {
        hasDestination_ = false;
        return false;
    }
    next_ = 1;  // the first corner is where the agent stands (on the mesh)
    // A route of one corner is doubled so that index 1 exists.
    if (corners_.size() < 2) corners_.push_back(corners_.front());
    return true;
}

float NavMeshAgent::RemainingDistance() const {
    if (!HasPath()) return 0;
    float total = Distance(GetTransform().Position(), corners_[next_]);
    for (size_t i = next_ + 1; i < corners_.size(); ++i) total += Distance(corners_[i - 1], corners_[i]);
    return total;
}

void NavMeshAgent::Update() {
    velocity_ = {};
    if (!hasDestination_) return;
    if (GetScene().Module<NavigationSystem>().Version() != planVersion_ && !Plan()) return;
    if (!HasPath()) return;

    float dt = Time::DeltaTime();
    if (dt <= 0) return;
    Transform& t = GetTransform();
    Vec3 position = t.Position();
    float step = speed * dt;
    float remaining = RemainingDistance();
    if (remaining - step <= stoppingDistance) step = std::max(0.0f, remaining - stoppingDistance);
    Vec3 start = position;
    while (step > 0 && next_ < corners_.size()) {
        Vec3 corner = corners_[next_];
        float d = Distance(position, corner);
        if (d <= step) {
            position = corner;
            step -= d;
            ++next_;
        } else {
            position = Mathf::MoveTowards(position, corner, step);
            step = 0;
        }
    }
    t.SetPosition(position);
    velocity_ = (position - start) / dt;
    Vec3 flat{velocity_.x, 0, velocity_.z};
    if (updateRotation && flat.SqrLength() > 1e-8f) t.SetRotation(Quat::LookRotation(flat));
    if (next_ >= corners_.size() || RemainingDistance() <= stoppingDistance + 1e-4f) {
        corners_.clear();
        next_ = 0;
        hasDestination_ = false;  // arrived
    }
}

}  // namespace Quillway::Platform
