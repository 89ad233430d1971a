#pragma once
// World-wide physics settings and queries.
#include <limits>

#include "platform/core/math.h"

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider moves with, or null
  // The rigidbody's object when the collider moves with one, else the collider's object.
  GameObject* gameObject() const;
  Transform* transform() const;
};

class Physics {
 public:
  static inline Vector3 gravity = {0, -9.81f, 0};
  static constexpr Vector3 defaultGravity() { return {0, -9.81f, 0}; }

  // Nearest solid collider along the ray (triggers only with `hitTriggers`). A ray that starts
  // inside a collider does not see that collider.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = std::numeric_limits<float>::infinity(), bool hitTriggers = false);
  static bool Raycast(const Vector3& origin, const Vector3& direction,
                      float maxDistance = std::numeric_limits<float>::infinity(), bool hitTriggers = false);

  // Static colliders only (the ramp, its scenery: nothing that moves), as a view wants.
  // The first one a ball of `radius` meets on its way along the ray (radius 0: a ray), within a
  // finite `maxDistance`. A ball that starts touching a collider does not see it. Boxes are met
  // exactly, each as if grown by the radius on every side (at edges and corners a little early).
  static bool SphereCastStatic(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                               float maxDistance);
  // Whether a ball of `radius` at `position` overlaps a static collider.
  static bool CheckSphereStatic(const Vector3& position, float radius);
};
