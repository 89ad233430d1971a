#pragma once
// The volume a camera sees, as six planes, for throwing away what cannot be on screen.
#include <array>

#include "platform/core/math.h"
#include "platform/render/matrix4.h"

class Frustum {
 public:
  // From a world-to-clip matrix (projection * view).
  explicit Frustum(const Matrix4x4& viewProjection);
  bool IntersectsSphere(const Vector3& centre, float radius) const;

 private:
  struct Plane {
    Vector3 n;
    float d;
  };
  std::array<Plane, 6> planes_;
};
