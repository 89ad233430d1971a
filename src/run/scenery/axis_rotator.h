#pragma once
// Turns its object steadily in its own frame: `Axis` degrees per second on each axis.
#include "platform/core/component.h"
#include "platform/core/math.h"

class AxisRotator : public Component {
 public:
  Vector3 Axis;
  float smooth = 1;

  void Update() override;
};
