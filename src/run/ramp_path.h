#pragma once
// The centre line of a ramp, from the start point over the kicker to the goal: what a driver
// aims along, and what the chase view looks down. Each ramp object carries one.
#include <vector>

#include "platform/core/math.h"
#include "platform/vehicle/road_guide.h"

class RampPath : public RoadGuide {
 public:
  std::vector<Vector3> points;
  // The speed the autopilot holds from each point on, metres per second (0: as fast as it goes).
  std::vector<float> paces;
  // Routes driven before the main line on ramps that start with stages (ramp 2), by stage number
  // ("StartInit"): each ends at the stop where the character gets down.
  std::vector<std::vector<Vector3>> stages;

  const std::vector<Vector3>& RouteFor(int stage) const {
    return stage >= 0 && stage < static_cast<int>(stages.size()) ? stages[stage] : points;
  }

  float PaceAt(std::size_t point) const { return point < paces.size() ? paces[point] : 0.0f; }

  // Along whichever of the ramp's routes passes nearest `from`.
  bool PointAhead(const Vector3& from, float metres, float reach, Vector3& ahead) const override;

  // The path of the ramp on show, or null.
  static RampPath* Active();
};
