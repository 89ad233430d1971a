#pragma once
// A line drivers follow, such as a ramp's centre line. The chase view looks down it, so a bend
// shows before the vehicle is in it.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

class RoadGuide : public Component {
 public:
  // Where the road runs `metres` on from its point nearest `from`; false when no part of it
  // passes within `reach` metres of `from`.
  virtual bool PointAhead(const Vector3& from, float metres, float reach, Vector3& ahead) const = 0;

  // Where `line` passes nearest `from`: how far off it is (infinite for fewer than two points)
  // and the point `metres` on from there, carried straight on past the line's end.
  struct Spot {
    float off;
    Vector3 ahead;
  };
  static Spot Along(const std::vector<Vector3>& line, const Vector3& from, float metres);
};
