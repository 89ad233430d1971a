#pragma once
// A short shake of the vehicle camera when the driven vehicle lands, as hard as the landing hit:
// a hop barely stirs it, a big drop jolts the picture for half a second. The landing's impact is
// how much the ground changed the vehicle's velocity in the first steps after touchdown (what
// gravity did aside), so a clean landing on a down slope shakes less than a flat belly-flop at
// the same speed. Sits on the camera rig after the vehicle camera, so it moves the picture the
// vehicle camera has just placed; the game's own random source is never drawn on.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class Rigidbody;
class VehicleCamera;
class VehicleController;

class CameraShake : public Component {
 public:
  // Shake strength (0..1) for a landing impact in m/s: none up to 4, full from 20.
  static float Strength(float impact);
  // How long a shake of `strength` lasts, seconds of game time.
  static float Duration(float strength);
  static constexpr float kMostOffset = 0.45f;   // metres, at full strength
  static constexpr float kMostTurn = 2.5f;      // degrees, at full strength
  static constexpr float kMinFlight = 0.3f;     // seconds in the air before a touchdown is a landing
  static constexpr int kImpactSteps = 5;        // physics steps the landing is measured over

  Ref<VehicleCamera> vehicleCamera;  // whose target is watched and whose picture is shaken
  bool enabled = true;

  float lastImpact = 0;    // m/s, the latest landing's
  float strength = 0;      // of the shake going on, 0 when none
  int landings = 0;        // landings that shook the picture

  // The offset and turn the shake adds now (zero when none), for any camera that frames the car.
  Vector3 Offset() const;
  Quaternion Turn() const;
  void Kick(float impact);

  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  float Envelope() const;
  VehicleController* car_ = nullptr;
  Rigidbody* body_ = nullptr;
  float flight_ = 0;
  int measuring_ = 0;      // steps of the landing still to measure
  Vector3 airVelocity_;    // the velocity at the last step in the air
  float elapsed_ = 0;      // since the shake began
  float duration_ = 0;
};
