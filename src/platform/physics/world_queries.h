#pragma once
// The world's ray, sweep and overlap queries: internal to the physics folder.
#include <btBulletDynamicsCommon.h>

namespace Quillway::Platform {

// Stand-ins for btCollisionWorld's rayTest, convexSweepTest and contactTest (of a sphere). They
// walk the broadphase and the compounds' trees as Bullet does, so the same objects and compound
// children reach the callback in the same order; what changes is the test of one shape:
// - a ray meets boxes, spheres and capsules in closed form (Bullet runs an iterative convex cast
//   for each); other shapes keep Bullet's test;
// - a sphere meets boxes, spheres and capsules by closest point, with the margins Bullet's contact
//   query sees (a box is its shrunk core rounded by the margin; a sphere centred in the core gets
//   the nearest face, as a penetration search would find); only overlaps (distance <= 0) are
//   reported. An object with another shape gets Bullet's contact query;
// - a swept box or sphere skips the boxes, spheres and capsules that its box cannot meet before
//   the best hit so far (separating axes along the sweep, with room to spare over Bullet's
//   tolerance); the others get Bullet's cast, so its hits are Bullet's.
// Shapes with a local scaling other than one keep Bullet's tests.
void QueryRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
              btCollisionWorld::RayResultCallback& cb);
void QuerySweep(btCollisionWorld& world, const btConvexShape* cast, const btTransform& from, const btTransform& to,
                btCollisionWorld::ConvexResultCallback& cb, btScalar allowedPenetration = 0);
void QuerySphereContacts(btCollisionWorld& world, btCollisionObject& probe,
                         btCollisionWorld::ContactResultCallback& cb);

}  // namespace Quillway::Platform
