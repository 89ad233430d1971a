/*
 * Derives the view and projection matrices from the camera's transform and lens, and converts
 * points between world and screen. The two point conversions undo each other away from z = 0. Both
 * read the current Screen size, so their results change with it.
 */
#include "platform/render/camera.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/screen.h"

float Camera::aspect() const { return Screen::height > 0 ? float(Screen::width) / float(Screen::height) : 1.0f; }

Matrix4x4 Camera::worldToCameraMatrix() const {
  return Matrix4x4::View(transform().position(), transform().rotation());
}

Matrix4x4 Camera::projectionMatrix() const {
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  Vector3 local = transform().rotation().Inverse() * (world - transform().position());
  float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  float z = local.z;
  // Keeps the division finite at the camera's own plane. Points behind keep their negative z and
  // come out mirrored, so callers must check z before using x and y.
  float d = std::fabs(z) > 1e-6f ? z : 1e-6f;
  float ndcX = local.x / (d * t * aspect());
  float ndcY = local.y / (d * t);
  return {(ndcX * 0.5f + 0.5f) * float(Screen::width), (ndcY * 0.5f + 0.5f) * float(Screen::height), z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  float ndcX = Screen::width > 0 ? screen.x / float(Screen::width) * 2 - 1 : 0;
  float ndcY = Screen::height > 0 ? screen.y / float(Screen::height) * 2 - 1 : 0;
  // With a 60 degree view t is about 0.577, so the top edge at z = 10 lies 5.77 above the axis.
  Vector3 local{ndcX * t * aspect() * screen.z, ndcY * t * screen.z, screen.z};
  return transform().position() + transform().rotation() * local;
}

static const bool registered = [] {
  Registry::Class<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("depth", &Camera::depth)
      .Field("backgroundColor", &Camera::backgroundColor);
  return true;
}();
