#pragma once
// What happened on the run, for the results page: time in the air, the longest jump, the top
// speed, the flips, and the damage the impacts did. Carried by the driven vehicle only; the
// latest one is `inst`.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class RunStats : public Component {
 public:
  static inline Ref<RunStats> inst;

  float airtime = 0;       // seconds with no wheel on the ground, after the stunt began
  float longestJump = 0;   // metres, take-off to touch-down, over the ground
  float topSpeed = 0;      // metres per second
  int flips = 0;           // whole turns about the pitch or roll axis in the air
  int damage = 0;          // percent, from the hard impacts
  // A jump shorter than this in time is a bump, not a jump.
  static constexpr float kMinFlight = 0.4f;
  // An impact is the change of velocity that something other than gravity made within the last
  // `kImpactSteps` physics steps (0.1 s: a landing the suspension takes over several steps is one
  // impact). Above `kSafeImpact` m/s it hurts: each m/s of an impact's peak above it costs
  // `kDamagePerMs` percent; a drop from about three metres is still safe.
  static constexpr int kImpactSteps = 5;
  static constexpr float kSafeImpact = 8.0f;
  static constexpr float kDamagePerMs = 3.0f;

  void Awake() override { inst = this; }
  void FixedUpdate() override;
  // "AIRTIME 3.4 s   JUMP 82 m   TOP SPEED 41 m/s   FLIPS 1"
  std::string Summary() const;

 private:
  bool flying_ = false;
  float flight_ = 0;
  float spin_ = 0;
  Vector3 takeOff_;
  Vector3 velocities_[kImpactSteps + 1];  // the last steps' velocities, newest at `newest_`
  int newest_ = 0;
  int steps_ = 0;           // velocities kept so far, up to kImpactSteps + 1
  int impactCharged_ = 0;   // percent the impact going on has cost so far
};
