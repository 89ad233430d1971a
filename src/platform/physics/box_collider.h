/*
 * A box shape whose size is set in local units.
 */
#pragma once
#include "platform/physics/collider.h"

class BoxCollider : public Collider {
 public:
  Vector3 size = Vector3::one();

  std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale) const override;
};
