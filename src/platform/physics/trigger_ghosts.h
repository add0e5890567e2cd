#pragma once
// Triggers as Bullet ghost objects: internal to the physics folder.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace Quillway::Platform {

// A trigger only reports what it overlaps, so its pairs get no contact generation in the step:
// Bullet's broadphase keeps each trigger's candidates on its ghost object (a volume holding half
// the level costs its broadphase overlaps), and after the step the exact test runs on those
// candidates through Bullet's own pair query: shapes that overlap, or come within the contact
// threshold Bullet's manifold of the pair would keep (box-box and sphere-sphere only when they
// touch). An answer is kept while neither side moved and a compound's children did not change,
// so static candidates are tested once.
class TriggerDispatcher final : public btCollisionDispatcher {
public:
    explicit TriggerDispatcher(btCollisionConfiguration* config);
    TriggerDispatcher(const TriggerDispatcher&) = delete;
    TriggerDispatcher& operator=(const TriggerDispatcher&) = delete;

    // Pairs with a trigger are tested even while both sides sleep (a static trigger meets
    // static colliders): Bullet's algorithms make their scratch manifold only for such pairs.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

// Registers the ghost objects' candidate lists with the world's pair cache (once per world).
void TrackGhostPairs(btCollisionWorld& world, btGhostPairCallback& callback);

// What one candidate of a trigger overlaps: bit i for child i of a compound (a mesh child counts
// as the first concave child), else bit 0. Children past 64 are not reported.
struct TriggerCandidate {
    const btCollisionObject* other = nullptr;
    int proxyId = 0;     // the candidate's broadphase proxy, new for every object added
    uint64_t pose = 0;   // both poses and the compound's revision at the test
    uint64_t parts = 0;  // what overlaps
};

// Brings `candidates` up to date with the ghost's broadphase overlaps, in the ghost's order;
// `scratch` is kept by the caller for its capacity.
void TestTrigger(btCollisionWorld& world, btGhostObject& ghost, std::vector<TriggerCandidate>& candidates,
                 std::vector<TriggerCandidate>& scratch);

}  // namespace Quillway::Platform
