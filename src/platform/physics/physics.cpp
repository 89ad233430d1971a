/*
 * Thin static front for physics queries: each one passes its arguments, reordered where needed, to
 * the single PhysicsWorld, and a hit names its object through the body when there is one.
 */
#include "platform/physics/physics.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

GameObject* RaycastHit::gameObject() const {
  if (rigidbody) return rigidbody->gameObject;
  return collider ? collider->gameObject : nullptr;
}

Transform* RaycastHit::transform() const {
  // Null when the hit holds neither a body nor a collider, as a default RaycastHit does.
  GameObject* g = gameObject();
  return g ? &g->transform : nullptr;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      bool hitTriggers) {
  return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, hitTriggers, hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, bool hitTriggers) {
  // The world query needs somewhere to write, so a local hit is filled and dropped.
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, hitTriggers);
}

bool Physics::SphereCastStatic(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                               float maxDistance) {
  return PhysicsWorld::Get().SphereCastStatic(origin, radius, direction, maxDistance, hit);
}

bool Physics::CheckSphereStatic(const Vector3& position, float radius) {
  return PhysicsWorld::Get().CheckSphereStatic(position, radius);
}
