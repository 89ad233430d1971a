#pragma once
// The goal and the fail zone of the challenge ramp: the goal pays 1000 cash, and either one
// starts the run over.
#include "platform/core/component.h"

class Collider;

class ChallengeModeLCController : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
};

class ChallengeModeLFController : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
};
