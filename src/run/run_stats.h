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
  // Speed changes in one step above this (m/s) hurt; each m/s above it costs `kDamagePerMs` percent.
  static constexpr float kSafeImpact = 6.0f;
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
  Vector3 lastVelocity_;
  bool hasLast_ = false;
};
