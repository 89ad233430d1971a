#pragma once
// A moment of slow motion on the longest jumps. Once the driven vehicle has been in the air for
// `minFlight` seconds and its path (thrown as it flies, under gravity) meets the ground within
// `lead` seconds, game time slows to `slowScale` of the wall clock, and a camera beside the
// landing place frames the vehicle coming down onto it; `afterLanding` seconds after touchdown
// (or `mostWall` seconds of wall clock at the latest) time speeds up again and the chosen view
// comes back. A short hop never slows anything.
//
// Only the clock's pace changes: the physics step stays fixed and every step runs as it would,
// so a run is the same with slow motion on or off. The jumps are watched (and counted in
// `longJumps`) either way; the setting "SlowMotion" (1, the default, on; 0 off) decides whether
// time slows. Pausing wins over slow motion, and nothing slowed outlives the scene.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class Camera;
class CameraShake;
class Rigidbody;
class VehicleCamera;
class VehicleController;

class JumpSlowMotion : public Component {
 public:
  static inline Ref<JumpSlowMotion> inst;
  static constexpr const char* kPrefKey = "SlowMotion";
  static bool Enabled();                 // the stored setting, on when absent
  static void SetEnabled(bool on);

  Ref<VehicleCamera> vehicleCamera;  // whose vehicle is watched
  Ref<Camera> flightCamera;          // drawn over every other view during the moment
  Ref<CameraShake> shake;            // the landing's jolt, given to the flight camera too

  float minFlight = 2.0f;     // seconds in the air before a jump counts as a long one
  float lead = 0.8f;          // seconds of flight before touchdown the moment begins
  float slowScale = 0.3f;     // the clock's pace during the moment
  float afterLanding = 0.5f;  // seconds of game time the moment lasts past touchdown
  float easeTime = 0.3f;      // wall seconds to slow down, and to speed up again
  float mostWall = 4.0f;      // the longest a moment may last, wall seconds

  int longJumps = 0;   // long jumps seen in this run, slowed or not
  int moments = 0;     // moments of slow motion shown
  bool active() const { return inMoment_; }
  float scale() const { return scale_; }  // the pace it asks of the clock now
  Vector3 landingPoint() const { return landing_; }

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  bool PredictLanding(const Vector3& from, const Vector3& velocity, Vector3& landing) const;
  void Begin();
  void End();
  void PlaceCamera();
  VehicleController* car_ = nullptr;
  Rigidbody* body_ = nullptr;
  float flight_ = 0;
  bool seenThisJump_ = false;
  bool inMoment_ = false;
  bool landed_ = false;
  float sinceLanding_ = 0;  // game seconds
  float wall_ = 0;          // wall seconds into the moment
  float scale_ = 1;
  bool owns_ = false;       // the clock runs at our pace: we put it back
  Vector3 landing_;
  Vector3 cameraAt_;
};
