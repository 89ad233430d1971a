/*
 * Plain value types with no shared state: the short arithmetic is inline here and the longer
 * quaternion routines are in math.cpp. Vectors carry points, directions and Euler angles, while
 * Quaternion carries the rotation that turns them. Products read from right to left, so (a * b) *
 * v turns v by b first and then by a. Several functions return a zero vector or the identity for
 * degenerate input, so callers can test for that instead of for NaN.
 */
#pragma once
// Small vector, rotation and colour types with the conventions of the scripts: y is up,
// Euler angles in degrees applied in the order z, x, y (roll, then pitch, then yaw).
#include <cmath>

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  // Compares floats exactly, as do the other types here, so computed results are better compared
  // with a tolerance.
  bool operator==(const Vector2&) const = default;
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  // Together with Cross these axes fix the handedness: Cross(up, forward) is right. LookRotation
  // depends on that order.
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }

  Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // Does not test s, so the caller has to rule out zero first, as normalized does.
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  bool operator==(const Vector3&) const = default;

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Saves the square root; a limit compared with it must be squared too, so a distance of 5 is
  // tested against 25.
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const {
    float m = magnitude();
    // A vector too short to have a reliable direction gives zero instead of a division by almost
    // nothing. LookRotation checks for that result.
    return m > 1e-6f ? *this / m : zero();
  }
  static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters, since swapping a and b flips the sign. Parallel inputs, or a zero one, give the
  // zero vector.
  static Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
  // Runs past the ends when t leaves [0, 1]: from 0 to 10, t = 1.5 gives 15, where Lerp stops at
  // 10.
  static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
  static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

// The default is the identity, not all zeros. Code that rotates with one relies on unit length,
// which the four-value constructor does not enforce.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  static Quaternion AngleAxis(float degrees, const Vector3& axis);
  // Euler angles in degrees: rotation about z, then x, then y.
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static float Angle(const Quaternion& a, const Quaternion& b);  // degrees

  Vector3 eulerAngles() const;  // each in [0, 360)
  // The conjugate, which is the true inverse only at unit length; call Normalized() first if the
  // value may have drifted.
  Quaternion Inverse() const { return {-x, -y, -z, w}; }
  Quaternion Normalized() const;
  // Not commutative: the right-hand rotation acts first. Long chains of products gather rounding
  // error and slowly lose unit length.
  Quaternion operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(const Vector3& v) const;
  // q and -q turn vectors alike but compare unequal here; Angle treats them as the same rotation.
  bool operator==(const Quaternion&) const = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  // Leaving out alpha gives an opaque colour, and the default colour is opaque white.
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  bool operator==(const Color&) const = default;
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// NaN fails both comparisons and is returned unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float MoveTowards(float cur, float target, float maxDelta) {
  // Landing exactly on the target avoids overshoot and jitter: from 0 to 10 with steps of 3 the
  // values are 3, 6, 9, 10. maxDelta must not be negative.
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
// floor rounds towards minus infinity, so negative input wraps upwards: Repeat(-30, 360) is 330. A
// tiny negative t can round to length itself, which eulerAngles allows for. length must not be
// zero.
inline float Repeat(float t, float length) { return t - std::floor(t / length) * length; }
}  // namespace Mathf
