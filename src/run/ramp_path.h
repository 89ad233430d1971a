#pragma once
// The centre line of a ramp, from the start point over the kicker to the goal: what a driver
// aims along. Each ramp object carries one.
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

class RampPath : public Component {
 public:
  std::vector<Vector3> points;

  // The path of the ramp on show, or null.
  static RampPath* Active();
};
