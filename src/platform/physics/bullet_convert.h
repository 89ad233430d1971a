/*
 * Copies vectors and quaternions component by component, in x, y, z, w order on both sides.
 */
#pragma once
// Conversions between the engine's math types and Bullet's (platform-internal).
#include <btBulletDynamicsCommon.h>

#include "platform/core/math.h"

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
// btScalar is double in double-precision builds of Bullet, hence the casts.
inline Vector3 FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }
