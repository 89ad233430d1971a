#pragma once
// The ray test behind Physics::Raycast and the wheel rays (platform-internal). Bullet's own
// ray-versus-convex test misses large boxes now and then (a 300 m ramp deck, the ground), which
// makes wheels lose the road for a step; boxes are therefore tested exactly here and only the
// other shapes go to Bullet. A ray that starts inside a collider does not see that collider.
// The same goes for a ball swept along a line, which meets each box as if the box were grown by
// the ball's radius on every side (at edges and corners a little early).
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

struct SolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
  const btCollisionObject* ignore = nullptr;
  int childIndex = -1;  // compound child (or triangle) of the hit

  SolidRayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override;

 private:
  // Exact test of a box; answers whether it was a box (and so handled).
  bool TestBox(const btCollisionObject* obj, const btBoxShape& box, const btTransform& world, int child) const;
};

struct SolidSweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  btScalar radius;
  int childIndex = -1;

  SolidSweepCallback(const btVector3& from, const btVector3& to, btScalar r)
      : ClosestConvexResultCallback(from, to), radius(r) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override;

 private:
  void TestBox(const btCollisionObject* obj, const btBoxShape& box, const btTransform& world, int child) const;
};
