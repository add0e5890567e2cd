#pragma once
// Pairs with a trigger: internal to the physics folder.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace Quillway::Platform {

// A trigger only reports that it overlaps something, so its pairs skip Bullet's contact
// generation: deep penetrations (a volume holding half the level) would otherwise cost a
// penetration-depth search per pair and step. The algorithm tests the shapes with a distance
// query, within the contact threshold Bullet's own manifold would use, and tests again only when
// a pose or a compound's children changed. Pairs it cannot test (triangle meshes) keep Bullet's
// algorithms and report through their manifolds as before.
class TriggerOverlap final : public btCollisionAlgorithm {
public:
    // Children of a compound side tracked one bit each.
    static constexpr int kMaxChildren = 64;

    // Whether the pair of shapes can be tested here: convex shapes, at most one side a compound
    // of up to kMaxChildren convex children.
    static bool Handles(const btCollisionShape* a, const btCollisionShape* b);

    TriggerOverlap(const btCollisionAlgorithmConstructionInfo& ci, std::vector<TriggerOverlap*>& live);
    ~TriggerOverlap() override;
    TriggerOverlap(const TriggerOverlap&) = delete;
    TriggerOverlap& operator=(const TriggerOverlap&) = delete;

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo&, btManifoldResult*) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}

    // Of the last test: the two objects, and which parts overlap (bit i: child i of the side that
    // is a compound, else bit 0).
    const btCollisionObject* Object0() const { return object0_; }
    const btCollisionObject* Object1() const { return object1_; }
    int CompoundSide() const { return compoundSide_; }
    uint64_t Overlapping() const { return overlapping_; }

private:
    std::vector<TriggerOverlap*>& live_;
    const btCollisionObject* object0_ = nullptr;
    const btCollisionObject* object1_ = nullptr;
    btTransform pose0_, pose1_;
    int revision_ = -1;  // of the compound side's children
    int compoundSide_ = -1;
    bool tested_ = false;
    uint64_t overlapping_ = 0;
};

// The dispatcher of the world: pairs with a trigger (an object without contact response) get a
// TriggerOverlap, and are tested even while both sides sleep (a static trigger meets static
// colliders; the test is skipped while nothing moved).
class TriggerDispatcher final : public btCollisionDispatcher {
public:
    explicit TriggerDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {}
    TriggerDispatcher(const TriggerDispatcher&) = delete;
    TriggerDispatcher& operator=(const TriggerDispatcher&) = delete;

    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                                        btPersistentManifold* shared, ebtDispatcherQueryType type) override;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

    // The trigger pairs that exist now, in no particular order.
    const std::vector<TriggerOverlap*>& TriggerPairs() const { return live_; }

private:
    std::vector<TriggerOverlap*> live_;
};

}  // namespace Quillway::Platform
