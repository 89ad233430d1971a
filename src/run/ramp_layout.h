#pragma once
// Ramp layouts as designers write them (assets/ramps/ramp_<n>.json): chains of solid boxes for
// the tracks, loose blocks, trigger zones for the run's zone scripts, parked vehicles and the
// centre line. Boxes rather than thin meshes, so a car at full speed can't slip through a kicker.
#include <functional>
#include <string>

#include "platform/core/math.h"
#include "platform/core/value.h"

class GameObject;

class RampLayout {
 public:
  // Builds `parked` into a fresh vehicle object named `name` (the scene's vehicle builder).
  using ParkFn = std::function<void(GameObject& vehicle, const std::string& name)>;

  // The layout of ramp `number`; a ramp without a file of its own yet uses ramp 1's.
  static Value Load(int number);
  // Builds ramp `number` as "Ramp<number>" under `parent`.
  static GameObject* Build(int number, const Value& layout, GameObject* parent, const ParkFn& park);

  static bool ReadVector(const Value& v, Vector3& out);
};
