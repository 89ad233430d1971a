#pragma once
// The walk of a person: legs and arms swing in opposition, the body bobs twice a stride. The
// stride's phase follows the distance the object covers on the ground (so feet don't slide at
// any walking speed); standing still eases into the idle pose (limbs at rest, a slow breath).
#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

struct WalkPose {
  float leftLeg = 0, rightLeg = 0;  // degrees forward (positive) or back, about the hip
  float leftArm = 0, rightArm = 0;  // degrees about the shoulder
  float bob = 0;                    // metres the body rises
};

class WalkCycle : public Component {
 public:
  float strideLength = 1.4f;   // metres covered by one full cycle (two steps)
  float maxSwing = 32;         // degrees of leg swing at full walking speed
  float fullSwingSpeed = 3.0f; // metres per second where the swing is widest
  Ref<GameObject> leftLeg, rightLeg, leftArm, rightArm, body;

  // Phase 0..1 of the stride and how much of the swing is on (0 standing, 1 walking).
  float phase() const { return phase_; }
  float swing() const { return swing_; }
  // The pose at `phase` with `swing` of the full swing, `time` seconds in (for the idle breath).
  static WalkPose Pose(float phase, float swing, float maxSwing, float time);
  // Advances the stride by `distance` metres walked over `dt` seconds.
  void Advance(float distance, float dt);

  void Start() override;
  void LateUpdate() override;

 private:
  void Apply();
  float phase_ = 0;
  float swing_ = 0;
  float time_ = 0;
  float bodyRest_ = 0;
  bool started_ = false;
  float lastX_ = 0, lastZ_ = 0;
};
