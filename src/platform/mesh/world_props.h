#pragma once
// The props a world's theme scatters over the ground round a ramp: trees in the meadow, dunes
// in the desert, cranes at the harbour, floodlights at night. Each kind is one row of a table:
// its low-poly parts (built once into a shared mesh, with a second, unlit mesh for the parts
// that glow: lamps, lava), its size and how thickly it stands. The same scatter rule places
// every kind: round the foot of the ramp and its goal, along both sides of the ground under the
// ramp, and a few beside the start, never within the keep-clear band either side of the line
// the vehicle drives and flies. Props are for the eye only: no colliders.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/shape_mesh.h"

class GameObject;

// Where props may stand: the ground's height, the vehicle's line seen from above (start to
// goal and on, jumps included), the band either side of it they keep out of, the ground under
// other structures (x and z from `low` to `high`) they keep out of too, and the two places they
// gather round.
struct PropArea {
  struct Box {
    Vector3 low, high;
  };
  float groundY = 0;
  std::vector<Vector3> line;
  float clearance = 30;
  std::vector<Box> keepOut;
  Vector3 start;
  Vector3 goal;
};

// One prop: where it stands on the ground, which way it faces, and its scale (y stretched for
// kinds that vary in height).
struct PropSpot {
  Vector3 position;
  float yaw = 0;
  Vector3 scale = Vector3::one();
};

class WorldProps {
 public:
  static bool IsKnown(const std::string& kind);
  static std::vector<std::string> Kinds();
  // The kind's mesh in metres, standing on its origin; `glow` gives its unlit parts instead
  // (null when it has none). Built on first use and shared by every prop of the kind.
  static std::shared_ptr<const ShapeMesh> Mesh(const std::string& kind, bool glow = false);
  // How far the kind's widest part reaches from its centre, at scale one.
  static float Footprint(const std::string& kind);
  // Where the props of `kind` stand round `area`; the same seed gives the same spots.
  static std::vector<PropSpot> Scatter(const std::string& kind, const PropArea& area, uint32_t seed);
  // Scatters the props of `kind` under `parent` as objects named "Prop" ("Props" holds them).
  static GameObject* Place(GameObject& parent, const std::string& kind, const PropArea& area, uint32_t seed);
  // Whether something reaching `reach` metres from `p` across the ground keeps out of `area`'s
  // band along the line and off the ground under its other structures.
  static bool Clear(const PropArea& area, const Vector3& p, float reach);
  // The line's height above the point of it nearest `p` across the ground, and that distance.
  static float LineHeightNear(const PropArea& area, const Vector3& p, float* distance = nullptr);
  // One prop of `kind` at `spot` (world space), under `parent`.
  static GameObject* Add(GameObject& parent, const std::string& kind, const PropSpot& spot);
};
