#pragma once
// A camera. The enabled camera with the highest depth on an active object renders the scene.
// Screen points are pixels from the lower-left corner of the screen (as the pointer's).
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/matrix4.h"

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 3000.0f;
  int depth = 0;
  float speedLines = 0;  // 0..1: faint streaks at the edges of the picture (speed), window only
  Color backgroundColor = {0.45f, 0.65f, 0.9f, 1};

  // The camera that renders now, or null.
  static Camera* main();

  float aspect() const;  // of the screen
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;
  // x, y in screen pixels; z is the distance in front of the camera (negative behind it).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  // The world point at screen (x, y) and z metres in front of the camera.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
};
