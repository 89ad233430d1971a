#include "platform/character/walk_cycle.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"

WalkPose WalkCycle::Pose(float phase, float swing, float maxSwing, float time) {
  WalkPose p;
  float s = std::sin(2 * Mathf::PI * phase);
  float legs = s * maxSwing * swing;
  p.leftLeg = legs;
  p.rightLeg = -legs;
  // Arms swing against the leg on their side, a little less far.
  p.leftArm = -legs * 0.8f;
  p.rightArm = legs * 0.8f;
  // Two bobs a stride while walking; a slow breath while standing.
  p.bob = std::fabs(std::cos(2 * Mathf::PI * phase)) * 0.05f * swing + std::sin(time * 2.2f) * 0.008f * (1 - swing);
  return p;
}

void WalkCycle::Advance(float distance, float dt) {
  phase_ = std::fmod(phase_ + distance / std::max(0.1f, strideLength), 1.0f);
  float speed = dt > 1e-5f ? distance / dt : 0.0f;
  float target = Mathf::Clamp01(speed / std::max(0.1f, fullSwingSpeed));
  // Ease in and out of the swing so stopping settles into the idle pose rather than snapping.
  swing_ = Mathf::MoveTowards(swing_, target, dt * 6.0f);
  time_ += dt;
  // Standing still, the stride comes back to the feet-together point of the cycle.
  if (swing_ < 0.02f && distance < 1e-4f) phase_ = 0;
}

void WalkCycle::Start() {
  Vector3 p = gameObject->transform.position();
  lastX_ = p.x, lastZ_ = p.z;
  if (body) bodyRest_ = body->transform.localPosition.y;
  started_ = true;
}

void WalkCycle::LateUpdate() {
  if (!started_) Start();
  Vector3 p = gameObject->transform.position();
  float dx = p.x - lastX_, dz = p.z - lastZ_;
  lastX_ = p.x, lastZ_ = p.z;
  float d = std::sqrt(dx * dx + dz * dz);
  if (d > 5) d = 0;  // a teleport, not a step
  Advance(d, Time::deltaTime);
  Apply();
}

void WalkCycle::Apply() {
  WalkPose pose = Pose(phase_, swing_, maxSwing, time_);
  auto swingLimb = [](GameObject* limb, float degrees, float roll) {
    if (limb) limb->transform.localRotation = Quaternion::Euler(-degrees, 0, roll);
  };
  swingLimb(leftLeg.get(), pose.leftLeg, 0);
  swingLimb(rightLeg.get(), pose.rightLeg, 0);
  // At rest the arms hang a little out from the body.
  swingLimb(leftArm.get(), pose.leftArm, -6 + 3 * swing_);
  swingLimb(rightArm.get(), pose.rightArm, 6 - 3 * swing_);
  if (GameObject* b = body.get()) b->transform.localPosition.y = bodyRest_ + pose.bob;
}
