#pragma once
// A fail zone of a ramp: falling into it ends a normal run as failed and opens the level-failed
// screen at once; a try-out goes back to the ramp selection. It stays closed once the run has
// ended either way, including while the goal's pause before its screen runs.
#include "platform/core/component.h"

class Collider;

class FailTriggerChecket : public Component {
 public:
  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  void ShowLC() {}
};
