/*
 * Builds the placement, camera and projection matrices for drawing, and multiplies, applies and
 * inverts them. Vectors are columns, so in a product the rightmost matrix acts first: projection *
 * view * model takes a model point to clip space. View is made from TRS and Inverse, while the
 * projections fill in single elements over the identity that a new matrix starts as. Elements are
 * stored column by column, so m[12] to m[14] hold the translation.
 */
#include "platform/render/matrix4.h"

#include <cmath>

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
  // Each column is where a local axis lands: the unit axis rotated, then stretched by its own
  // scale. A point is therefore scaled first, rotated next and moved last.
  Vector3 cx = q * Vector3::right() * s.x;
  Vector3 cy = q * Vector3::up() * s.y;
  Vector3 cz = q * Vector3::forward() * s.z;
  Matrix4x4 r;
  r.m[0] = cx.x; r.m[1] = cx.y; r.m[2] = cx.z; r.m[3] = 0;
  r.m[4] = cy.x; r.m[5] = cy.y; r.m[6] = cy.z; r.m[7] = 0;
  r.m[8] = cz.x; r.m[9] = cz.y; r.m[10] = cz.z; r.m[11] = 0;
  r.m[12] = t.x; r.m[13] = t.y; r.m[14] = t.z; r.m[15] = 1;
  return r;
}

Matrix4x4 Matrix4x4::View(const Vector3& position, const Quaternion& rotation) {
  // Inverse of the camera's placement, then z flipped: the scripts' cameras look along +z,
  // OpenGL's along -z.
  Matrix4x4 flip = Scale({1, 1, -1});
  // The flip stands on the left so that it negates z after the move into camera space. With an
  // unrotated camera at the origin, a point at (0, 0, 5) ends up at (0, 0, -5), in front of an
  // OpenGL eye.
  return flip * TRS(position, rotation, Vector3::one()).Inverse();
}

Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float n, float f) {
  // Cotangent of half the vertical angle: 90 degrees gives 1, and a narrower angle gives more,
  // which magnifies. `n` and `f` must differ, as both depth terms divide by n - f.
  float t = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 r;
  r.m[0] = t / (aspect > 1e-6f ? aspect : 1.0f);
  r.m[5] = t;
  r.m[10] = (f + n) / (n - f);
  // Puts -z into w, so the later divide shrinks things with distance. With n = 1 and f = 3, m[10]
  // is -2 and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
  r.m[11] = -1;
  r.m[14] = 2 * f * n / (n - f);
  // Clears the 1 left by the identity, which would otherwise be added to w.
  r.m[15] = 0;
  return r;
}

// Maps the box to -1..1 on each axis, with w staying 1. For l = -10 and r = 10, x = 10 becomes 1.
// Opposite bounds must differ, or the divisions break down.
Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 o;
  o.m[0] = 2 / (r - l);
  o.m[5] = 2 / (t - b);
  o.m[10] = -2 / (f - n);
  o.m[12] = -(r + l) / (r - l);
  o.m[13] = -(t + b) / (t - b);
  o.m[14] = -(f + n) / (f - n);
  return o;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  // The result goes into a separate matrix, so both operands can be the same object.
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

void Matrix4x4::MultiplyPoint4(const Vector3& p, float out[4]) const {
  for (int row = 0; row < 4; ++row) out[row] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  float v[4];
  MultiplyPoint4(p, v);
  // A w near zero has no finite projection, so the divide is skipped. A negative w, from a point
  // behind a perspective camera, is still divided and mirrors x and y; use MultiplyPoint4 where
  // the sign matters.
  float w = std::fabs(v[3]) > 1e-12f ? v[3] : 1.0f;
  return {v[0] / w, v[1] / w, v[2] / w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  // Ignores the bottom row, so it matches MultiplyPoint only when that row is 0, 0, 0, 1, as in
  // TRS and View results.
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
  // Leaves out the translation column, and the result isn't normalized: scale changes its length.
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::Inverse() const {
  // Cofactor expansion (as in the classic MESA gluInvertMatrix).
  const float* a = m;
  // Holds the transposed cofactors, not yet divided by the determinant.
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Reuses the cofactors of the first column, so the determinant costs just four more products.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // The limit is absolute, so tiny scales count as singular too: a uniform scale of 1e-7 has a
  // determinant near 1e-21 and yields identity.
  if (std::fabs(det) < 1e-20f) return Identity();
  Matrix4x4 r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}
