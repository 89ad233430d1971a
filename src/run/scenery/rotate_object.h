#pragma once
// An obstacle that turns on one of its own axes every frame, or swings back and forth about it
// like a pendulum.
#include "platform/core/component.h"

enum class Typee { Rotation = 0, Pendulum = 1 };
enum class RotationAxis { X = 0, Y = 1, Z = 2 };

class RotateObject : public Component {
 public:
  Typee r_type = Typee::Rotation;
  RotationAxis axis = RotationAxis::Z;
  float pendulum_dist = 1;  // degrees either side of where it hangs
  float pendumum_time = 1;  // seconds per swing one way
  float speed = 0;          // degrees per frame

  void Start() override;
  void Update() override;
};
