#pragma once
// A curved track: a road whose frame turns continuously, so a loop, a corkscrew or a wall ride
// is a few lines of a ramp file.
//
//   {"name": "Loop", "after": "Approach", "width": 10, "pace": 30,
//    "profile": "flat",
//    "curve": [[0, 0, 0, 0], [12, -30, 0, 0], [60, -330, 0, 0, 12], [72, -360, 0, 0, 12]]}
//
// "curve" is a list of control points [along, pitch, turn, bank, side]: "along" the distance
// from the track's start in metres (0 for the first point, then increasing), "pitch" the slope
// in degrees (positive downhill, like a segment's; it runs on past 90, so a loop climbs from 0
// to -360), "turn" the change of heading since the track's start (positive to the right),
// "bank" the roll of the road (past 90 for a corkscrew) and "side" (optional) metres the line is
// shifted to the start's right without turning the road, so a loop's exit clears its entry.
// Between the points each angle follows a smooth spline through them, and the centre line is
// where the road's forward direction carries it. "profile" is the road's cross-section:
// "flat", "banked" (a flat middle with edges rising to 30 degrees), "half-pipe" (a U whose walls
// rise to upright on both sides) or "quarter-pipe" (one wall, on the right); or an object
// {"kind", "radius" (the walls' radius, 6 m unless told), "side": "left" or "right"}. The road is
// "width" wide between the walls. "heartline" (metres, 0 unless told) lets the road roll about a
// line that far above its surface, where a vehicle's body rides, as a corkscrew should.
//
// The road is drawn as one mesh (in chunks, for 16-bit indices) and is solid as a chain of thin
// boxes under its surface, one per short piece and per facet of the cross-section, so a car at
// full speed can't slip through and the wheels meet the surface the player sees.
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/value.h"

class GameObject;
struct Material;

class RampCurve {
 public:
  // A place on the centre line of the road's surface, and the road's frame there.
  struct Frame {
    Vector3 point;
    Quaternion rotation;  // forward along the road, up out of its surface
    float heading = 0;    // degrees: the track's start heading plus the turn so far
    float along = 0;      // metres from the track's start
  };

  // Reads `track`'s curve starting at `start` heading `heading`, its road `width` wide between
  // the walls. Only a track that passed Check.
  RampCurve(const Value& track, const Vector3& start, float heading, float width);

  // Whether the track's "curve" and "profile" can be built; otherwise the fault, its field named
  // after `at` ("tracks[2]"). `pieces` grows by the boxes the road is laid as, which may come to
  // `maxPieces` at most.
  static std::string Check(const Value& track, const std::string& at, std::size_t& pieces, std::size_t maxPieces);

  // The frames the road is laid along: close enough that a piece between two turns by a few
  // degrees at most.
  const std::vector<Frame>& frames() const { return frames_; }
  float length() const { return length_; }
  // The cross-section, left to right: (across, up) in metres from the centre line.
  const std::vector<Vector2>& profile() const { return profile_; }

  // The road under `parent`: its mesh chunks and its solid pieces, named after `name`.
  void Build(GameObject& parent, const std::string& name, float thickness, const Material& material) const;

  // Bounds of what a curve may hold.
  static constexpr std::size_t MaxPoints = 1000;       // control points of one track
  static constexpr double MaxLength = 5000;            // metres of one track
  static constexpr double MaxAngle = 3600;             // degrees of pitch, turn or bank
  static constexpr double MaxSide = 200;               // metres
  static constexpr double MaxRadius = 50;              // metres, of a profile's walls
  static constexpr double MaxHeartline = 5;            // metres

 private:
  std::vector<Frame> frames_;
  std::vector<Vector2> profile_;
  float length_ = 0;
};
