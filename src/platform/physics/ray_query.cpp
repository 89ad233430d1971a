#include "platform/physics/ray_query.h"

#include <cmath>
#include <limits>

namespace {

// Where the line from `from` to `to` (world) enters the box of half extents `half` at `world`,
// as a share of the line, with the face's outward normal; false when it misses the box or starts
// inside it.
bool EnterBox(const btVector3& fromWorld, const btVector3& toWorld, const btTransform& world, const btVector3& half,
              btScalar& share, btVector3& normal) {
  btTransform inv = world.inverse();
  btVector3 from = inv * fromWorld, to = inv * toWorld;
  btVector3 d = to - from;
  btScalar tmin = 0, tmax = 1;
  int axis = -1;
  btScalar sign = 0;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < btScalar(1e-12)) {
      if (from[a] < -half[a] || from[a] > half[a]) return false;
      continue;
    }
    btScalar t1 = (-half[a] - from[a]) / d[a], t2 = (half[a] - from[a]) / d[a];
    btScalar s = -1;
    if (t1 > t2) std::swap(t1, t2), s = 1;
    if (t1 > tmin) tmin = t1, axis = a, sign = s;
    if (t2 < tmax) tmax = t2;
    if (tmin > tmax) return false;
  }
  // axis < 0: the line starts inside the box, which it doesn't see.
  if (axis < 0) return false;
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  share = tmin;
  normal = world.getBasis() * n;
  return true;
}

// Hands each box of `obj` (its shape, or the boxes of its compound) to `test` with the box's world
// transform and child index (-1 for the shape itself); true when the object has other shapes
// that Bullet should still test.
template <class Test>
bool VisitBoxes(const btCollisionObject* obj, Test&& test) {
  const btCollisionShape* shape = obj->getCollisionShape();
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    test(*static_cast<const btBoxShape*>(shape), obj->getWorldTransform(), -1);
    return false;
  }
  if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return true;
  auto* compound = static_cast<const btCompoundShape*>(shape);
  bool others = false;
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    const btCollisionShape* c = compound->getChildShape(i);
    if (c->getShapeType() == BOX_SHAPE_PROXYTYPE)
      test(*static_cast<const btBoxShape*>(c), obj->getWorldTransform() * compound->getChildTransform(i), i);
    else
      others = true;
  }
  return others;
}

// Whether a result Bullet reports is a box inside a compound, which was tested exactly already.
bool IsCompoundBox(const btCollisionShape* shape, int index) {
  if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE || index < 0) return false;
  auto* compound = static_cast<const btCompoundShape*>(shape);
  return index < compound->getNumChildShapes() && compound->getChildShape(index)->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

}  // namespace

bool SolidRayCallback::needsCollision(btBroadphaseProxy* proxy) const {
  auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (obj == ignore || !ClosestRayResultCallback::needsCollision(proxy)) return false;
  // Bullet then tests the whole compound again; the boxes' exact hits are already the closest.
  return VisitBoxes(obj, [&](const btBoxShape& box, const btTransform& world, int child) { TestBox(obj, box, world, child); });
}

bool SolidRayCallback::TestBox(const btCollisionObject* obj, const btBoxShape& box, const btTransform& world,
                               int child) const {
  btScalar share;
  btVector3 normal;
  if (!EnterBox(m_rayFromWorld, m_rayToWorld, world, box.getHalfExtentsWithMargin(), share, normal) ||
      share >= m_closestHitFraction)
    return true;
  auto* self = const_cast<SolidRayCallback*>(this);
  self->m_closestHitFraction = share;
  self->m_collisionObject = obj;
  self->m_hitNormalWorld = normal;
  self->m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, share);
  self->childIndex = child;
  return true;
}

btScalar SolidRayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  // Bullet reports a ray that starts inside a convex shape as a hit at the start.
  if (r.m_hitFraction <= btScalar(1e-6)) return m_closestHitFraction;
  const btCollisionShape* shape = r.m_collisionObject->getCollisionShape();
  int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
  if (IsCompoundBox(shape, index)) return m_closestHitFraction;
  childIndex = index;
  return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
}

bool SolidSweepCallback::needsCollision(btBroadphaseProxy* proxy) const {
  if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
  auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return VisitBoxes(obj, [&](const btBoxShape& box, const btTransform& world, int child) { TestBox(obj, box, world, child); });
}

void SolidSweepCallback::TestBox(const btCollisionObject* obj, const btBoxShape& box, const btTransform& world,
                                 int child) const {
  btVector3 grown = box.getHalfExtentsWithMargin() + btVector3(radius, radius, radius);
  btScalar share;
  btVector3 normal;
  if (!EnterBox(m_convexFromWorld, m_convexToWorld, world, grown, share, normal) || share >= m_closestHitFraction) return;
  auto* self = const_cast<SolidSweepCallback*>(this);
  self->m_closestHitFraction = share;
  self->m_hitCollisionObject = obj;
  self->m_hitNormalWorld = normal;
  // The point of the box the ball touches first: its centre then, less the radius along the normal.
  btVector3 centre;
  centre.setInterpolate3(m_convexFromWorld, m_convexToWorld, share);
  self->m_hitPointWorld = centre - normal * radius;
  self->childIndex = child;
}

btScalar SolidSweepCallback::addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) {
  // A ball that starts touching a shape does not see it, as a ray doesn't.
  if (r.m_hitFraction <= btScalar(1e-6)) return m_closestHitFraction;
  const btCollisionShape* shape = r.m_hitCollisionObject->getCollisionShape();
  int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
  if (IsCompoundBox(shape, index)) return m_closestHitFraction;
  childIndex = index;
  return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
}
