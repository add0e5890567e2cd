#pragma once
#include <vector>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace Quillway::Platform {

class Transform;

// The poses a picture shows where they differ from the true ones: a body the physics moves is
// drawn between its last two steps (PhysicsWorld), and a view that follows it follows its drawn
// pose. The picture is drawn inside a Scope, which sets these poses without counting them as moves
// and puts the true ones back, so the logic, the casts and the state hash never see them.
// Filled anew for each picture; the followers are named each frame (cleared at its end).
class DrawnPoses {
public:
    // `t` is drawn at this world pose; what hangs below it moves with it.
    void Place(Transform& t, Vec3 position, Quat rotation);
    // `follower` is drawn shifted by as much as `leader`'s drawn position lies from its true one.
    void Follow(Transform& follower, const Transform& leader);
    void ClearFollowers() { followers_.clear(); }
    bool Empty() const { return placed_.empty(); }

    // The drawn poses for its life.
    class Scope {
    public:
        explicit Scope(DrawnPoses& poses);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DrawnPoses& poses_;
    };

private:
    struct Placed {
        Transform* t;
        Vec3 position;
        Quat rotation;
        int depth;
    };
    struct Follower {
        Transform* t;
        const Transform* leader;
    };
    struct Saved {
        Transform* t;
        Vec3 localPosition;
        Quat localRotation;
    };
    void Apply();
    void Restore();

    std::vector<Placed> placed_;
    std::vector<Follower> followers_;
    std::vector<Saved> saved_;
    std::vector<Vec3> leadersTrue_;
};

}  // namespace Quillway::Platform
