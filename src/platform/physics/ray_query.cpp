/*
 * Finds the closest hit along a ray, with an exact slab test for boxes and Bullet's own test for
 * the other shapes. Bullet asks needsCollision about each candidate; box hits are written straight
 * into the callback there, and true goes back only when some shape is left for Bullet, whose
 * results arrive through addSingleResult. Both routes share m_closestHitFraction, so a hit from
 * one limits the other.
 */
#include "platform/physics/ray_query.h"

#include <cmath>
#include <limits>

bool SolidRayCallback::needsCollision(btBroadphaseProxy* proxy) const {
  auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (obj == ignore || !ClosestRayResultCallback::needsCollision(proxy)) return false;
  const btCollisionShape* shape = obj->getCollisionShape();
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    TestBox(obj, *static_cast<const btBoxShape*>(shape), obj->getWorldTransform(), -1);
    return false;
  }
  if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return true;
  auto* compound = static_cast<const btCompoundShape*>(shape);
  bool others = false;
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    const btCollisionShape* c = compound->getChildShape(i);
    if (c->getShapeType() == BOX_SHAPE_PROXYTYPE)
      TestBox(obj, *static_cast<const btBoxShape*>(c), obj->getWorldTransform() * compound->getChildTransform(i), i);
    else
      others = true;
  }
  // Bullet then tests the whole compound again; the boxes' exact hits are already the closest.
  return others;
}

bool SolidRayCallback::TestBox(const btCollisionObject* obj, const btBoxShape& box, const btTransform& world,
                               int child) const {
  btTransform inv = world.inverse();
  btVector3 from = inv * m_rayFromWorld, to = inv * m_rayToWorld;
  btVector3 d = to - from;
  btVector3 half = box.getHalfExtentsWithMargin();
  // The ray runs from 0 at its start to 1 at its end; each axis narrows the stretch that lies
  // inside the box, and an empty stretch is a miss.
  btScalar tmin = 0, tmax = 1;
  int axis = -1;
  btScalar sign = 0;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < btScalar(1e-12)) {
      if (from[a] < -half[a] || from[a] > half[a]) return true;
      continue;
    }
    btScalar t1 = (-half[a] - from[a]) / d[a], t2 = (half[a] - from[a]) / d[a];
    btScalar s = -1;
    // With from 5, d -10 and half 1, t1 is 0.6 and t2 0.4; swapped, the ray enters at 0.4 through
    // the positive face, so the normal's sign is 1.
    if (t1 > t2) std::swap(t1, t2), s = 1;
    if (t1 > tmin) tmin = t1, axis = a, sign = s;
    if (t2 < tmax) tmax = t2;
    if (tmin > tmax) return true;
  }
  // axis < 0: the ray starts inside the box, which it doesn't see.
  if (axis < 0 || tmin >= m_closestHitFraction) return true;
  // Bullet declares needsCollision const, yet the hit has to be recorded during it.
  auto* self = const_cast<SolidRayCallback*>(this);
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  self->m_closestHitFraction = tmin;
  self->m_collisionObject = obj;
  self->m_hitNormalWorld = world.getBasis() * n;
  self->m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, tmin);
  self->childIndex = child;
  return true;
}

// Handing back the unchanged m_closestHitFraction makes Bullet carry on as if this hit had not
// happened.
btScalar SolidRayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  // Bullet reports a ray that starts inside a convex shape as a hit at the start.
  if (r.m_hitFraction <= btScalar(1e-6)) return m_closestHitFraction;
  const btCollisionShape* shape = r.m_collisionObject->getCollisionShape();
  int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
  // Boxes inside a compound were tested exactly already.
  if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE && index >= 0 &&
      index < static_cast<const btCompoundShape*>(shape)->getNumChildShapes() &&
      static_cast<const btCompoundShape*>(shape)->getChildShape(index)->getShapeType() == BOX_SHAPE_PROXYTYPE)
    return m_closestHitFraction;
  childIndex = index;
  return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
}
