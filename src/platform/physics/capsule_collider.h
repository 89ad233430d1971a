#pragma once
#include "platform/physics/collider.h"

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;   // end to end, caps included
  int direction = 1;     // axis of the capsule: 0 x, 1 y, 2 z

  std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale) const override;
};
