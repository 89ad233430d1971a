#include "platform/render/frustum.h"

Frustum::Frustum(const Matrix4x4& vp) {
  // Gribb and Hartmann: each plane is the last row plus or minus one of the others.
  auto row = [&](int r) { return std::array<float, 4>{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)}; };
  auto w = row(3);
  for (int i = 0; i < 6; ++i) {
    auto o = row(i / 2);
    float s = (i % 2 == 0) ? 1.0f : -1.0f;
    Plane p{{w[0] + s * o[0], w[1] + s * o[1], w[2] + s * o[2]}, w[3] + s * o[3]};
    float len = p.n.magnitude();
    if (len > 1e-12f) {
      p.n = p.n / len;
      p.d /= len;
    }
    planes_[i] = p;
  }
}

bool Frustum::IntersectsSphere(const Vector3& c, float radius) const {
  for (auto& p : planes_)
    if (Vector3::Dot(p.n, c) + p.d < -radius) return false;
  return true;
}
