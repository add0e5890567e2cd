#pragma once
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

template <class T>
class TypeBuilder;

// Moves its object over the scene's navigation meshes to a destination: a kinematic follower
// that walks the route's corners at `speed` in game time (it stands still while the time scale
// is 0) and stops `stoppingDistance` short of the end. When the meshes change (a background
// update was swapped in) it plans again from where it stands. A destination given before any
// mesh exists is kept and planned as soon as one does.
class NavMeshAgent : public Behaviour {
public:
    float speed = 3.5f;
    float stoppingDistance = 0.0f;
    bool updateRotation = true;  // face the direction of travel

    static void Describe(TypeBuilder<NavMeshAgent>& t);

    void Update() override;

    // Plans a route from the object's position; false when the destination cannot be reached
    // (the agent then has no path) or no mesh exists yet (the request waits for one).
    bool SetDestination(Vec3 destination);
    bool HasPath() const { return !corners_.empty(); }
    bool PathPending() const { return pending_; }
    // Along the remaining route; 0 without one.
    float RemainingDistance() const;
    // The corners still ahead, the next one first.
    std::vector<Vec3> PathCorners() const { return {corners_.begin() + static_cast<long>(next_), corners_.end()}; }
    Vec3 Velocity() const { return velocity_; }

private:
    bool Plan();

    Vec3 destination_;
    std::vector<Vec3> corners_;
    size_t next_ = 0;
    bool pending_ = false;
    bool hasDestination_ = false;
    Vec3 velocity_;
    unsigned planVersion_ = 0;
};

}  // namespace Quillway::Platform
