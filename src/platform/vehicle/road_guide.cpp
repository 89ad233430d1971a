#include "platform/vehicle/road_guide.h"

#include <limits>

RoadGuide::Spot RoadGuide::Along(const std::vector<Vector3>& line, const Vector3& from, float metres) {
  Spot spot{std::numeric_limits<float>::infinity(), from};
  if (line.size() < 2) return spot;
  std::size_t nearest = 0;
  float along = 0;  // share of the nearest piece before the nearest point
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    Vector3 a = line[i], ab = line[i + 1] - a;
    float length2 = ab.sqrMagnitude();
    float t = length2 > 0 ? Mathf::Clamp01(Vector3::Dot(from - a, ab) / length2) : 0.0f;
    float off = Vector3::Distance(from, a + ab * t);
    if (off < spot.off) spot.off = off, nearest = i, along = t;
  }
  Vector3 at = Vector3::Lerp(line[nearest], line[nearest + 1], along);
  float left = metres;
  for (std::size_t i = nearest; i + 1 < line.size(); ++i) {
    Vector3 to = line[i + 1] - at;
    float piece = to.magnitude();
    bool last = i + 2 == line.size();
    if (piece >= left || last) {
      // The last piece carries on straight: a vehicle past the goal still looks ahead of itself.
      Vector3 dir = piece > 1e-4f ? to / piece : (line[i + 1] - line[i]).normalized();
      spot.ahead = at + dir * left;
      return spot;
    }
    left -= piece;
    at = line[i + 1];
  }
  spot.ahead = at;
  return spot;
}
