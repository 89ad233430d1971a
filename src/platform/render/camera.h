#pragma once
// A camera. The enabled camera with the highest depth on an active object renders the scene.
#include "platform/component.h"
#include "platform/math.h"

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 3000.0f;
  int depth = 0;
  Color backgroundColor = {0.45f, 0.65f, 0.9f, 1};

  // The camera that renders now, or null.
  static Camera* main();
};
