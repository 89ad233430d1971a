#pragma once
// The vehicle template table (assets/vehicles.json): one entry per vehicle name "C1".."C33", in
// template order, with its size, mass, engine, handling, price and colours. The same builder makes the parked
// vehicles of the scene and the copies the drive start spawns.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/value.h"
#include "platform/vehicle/object_template.h"

class GameObject;

struct VehicleSpec {
  std::string name;
  std::string kind = "sedan";
  std::string body = "saloon";        // the look: hatchback, saloon, sports, muscle, pickup, van, buggy, monster, bus
  float wheelRadius = 0;              // 0: the kind's
  Vector3 size = {1.8f, 1.0f, 4.2f};  // body width, height, length
  float mass = 1200;
  float engineForce = 9000;
  float maxSpeed = 34;
  float grip = 4.0f;         // the tyres' friction slip
  float suspension = 40;     // spring stiffness
  float damping = 2.3f;      // suspension relaxation damping
  int price = 0;             // what the shop asks, for the designer's eye (the shop keeps its own table)
  Color color = {0.8f, 0.1f, 0.1f};  // the paint
  // The engine's voice, from the table's "engineSounds" entry for the body: a synthesised clip
  // and its pitch and loudness against the plain four-cylinder's.
  std::string engineClip = "synth/engine";
  float enginePitch = 1;
  float engineVolume = 1;
};

class VehicleTemplates {
 public:
  static constexpr int Count = 33;

  // Always 33 specs: an entry the table lacks or gets wrong keeps the defaults (logged).
  static std::vector<VehicleSpec> Specs(const Value& table);
  static std::vector<VehicleSpec> LoadSpecs();
  // Templates in the registry's order, placed at the table's start point and heading.
  static std::vector<std::shared_ptr<const ObjectTemplate>> Load();
  static std::vector<std::shared_ptr<const ObjectTemplate>> Templates(const Value& table);

  // Fills `root` with a vehicle: body and cabin, wheels, the controller and the enter/exit script.
  static void Build(GameObject& root, const VehicleSpec& spec);
  // The same vehicle without the enter/exit script: one the player drives without getting in
  // (the challenge arena's), so it never passes for the run's driven vehicle.
  static void BuildWithoutDriver(GameObject& root, const VehicleSpec& spec);
  // Only what the vehicle looks like (body and wheels, no physics), as a replay draws it; the
  // four wheel objects, front left first.
  static std::vector<GameObject*> BuildLook(GameObject& root, const VehicleSpec& spec);

  // Where the wheels sit and how big they are.
  struct WheelLayout {
    float wheelBase = 0, trackWidth = 0, radius = 0, width = 0;
  };
  static constexpr float kTyreWidth = 0.3f;
  static WheelLayout LayoutOf(const VehicleSpec& spec);
};
