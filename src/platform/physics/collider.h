#pragma once
// Base of every collider. A collider is part of the nearest enabled Rigidbody above it (or on
// its own object); without one it is a static part of the world that still follows its transform
// when a script moves it. A trigger never pushes anything: it reports OnTriggerEnter/Exit.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math.h"

class btCollisionShape;
class Rigidbody;

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vector3 center;            // offset of the shape in the object's local space
  float friction = 0.5f;     // for the whole body the collider belongs to (its first collider wins)
  float bounciness = 0.0f;

  // The body this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;

  // Rebuilds the shape after its size or centre changed at run time.
  void Refresh();

  void OnEnable() override;
  void OnDisable() override;

  // The shape in the object's local space, its size multiplied by `scale`.
  virtual std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale) const = 0;
  // A dynamic body can't use a triangle soup; such colliders are static only.
  virtual bool canMove() const { return true; }
};
