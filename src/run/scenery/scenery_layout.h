#pragma once
// The moving scenery of a ramp layout ("scenery" in assets/ramps/ramp_<n>.json): visible shapes,
// without colliders unless "solid" (then the box is something to drive on, a carrier's deck),
// with a keyframe track ("keyframes", "loop", "playing": false to wait for a zone) and each
// optionally carrying one scenery script set up from its entry:
//   {"name": "Heli1", "kind": "HeliMovement", "position": [..], "shape": "Box", "size": [..],
//    "color": [..], "speed": 0.15, "children": [{"name": "Rotor", ...}]}
// Entries refer to each other by name ("themes", "pipes", "target"), looked up among the ramp's
// scenery once all of it is built.
#include "platform/core/value.h"

class GameObject;

class SceneryLayout {
 public:
  static void Build(const Value& scenery, GameObject& ramp);
};
