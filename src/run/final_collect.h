#pragma once
// The last pickup of a ramp: its effect goes off where it hangs and the pickup is gone for good.
#include "platform/core/component.h"

class Collider;

class FinalCollect : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
};
