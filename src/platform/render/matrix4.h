#pragma once
// A 4x4 matrix for drawing: column-major like OpenGL, so `m` goes to glUniformMatrix4fv as is.
// World space is the scripts' (y up, z forward, left-handed); the view matrix turns it into
// OpenGL's eye space (looking down -z).
#include "platform/core/math.h"

struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  static Matrix4x4 Identity() { return {}; }
  static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
  static Matrix4x4 Translate(const Vector3& t) { return TRS(t, Quaternion::identity(), Vector3::one()); }
  static Matrix4x4 Scale(const Vector3& s) { return TRS(Vector3::zero(), Quaternion::identity(), s); }
  // Eye space of a camera placed at `position` looking along `rotation`'s forward.
  static Matrix4x4 View(const Vector3& position, const Quaternion& rotation);
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(const Vector3& p) const;        // with the perspective divide
  Vector3 MultiplyPoint3x4(const Vector3& p) const;     // affine part only
  Vector3 MultiplyVector(const Vector3& v) const;       // rotation and scale only
  // Clip-space coordinates (x, y, z, w) of a point.
  void MultiplyPoint4(const Vector3& p, float out[4]) const;
  Matrix4x4 Inverse() const;  // general inverse; identity for a singular matrix
};
