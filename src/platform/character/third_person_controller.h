#pragma once
// The walking character: forward/back on the vertical axis, turning on the horizontal one, on a
// capsule Rigidbody that cannot tip over and keeps to the ground on slopes and steps down.
// The origin is at the character's feet.
#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

class ThirdPersonController : public Component {
 public:
  float walkSpeed = 3.5f;       // metres per second
  float turnSpeed = 160.0f;     // degrees per second
  float acceleration = 20.0f;   // metres per second squared: a walker leans on a car, it doesn't shove it
  float groundProbe = 0.35f;    // how far below the feet the ground still counts as under them
  Ref<GameObject> onFootControls;  // the on-screen walking controls

  // From the player's axes unless a script walks the character (`externalInput`).
  bool externalInput = false;
  float moveInput = 0;  // -1 .. 1
  float turnInput = 0;  // -1 (left) .. 1 (right)

  bool grounded() const { return grounded_; }

  void Awake() override;
  void FixedUpdate() override;

 private:
  bool grounded_ = false;
};
