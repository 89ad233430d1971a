#pragma once
// A zone that sets how high above and how far behind the vehicle the chase view rides.
#include "platform/core/component.h"

class Collider;

class SetCamValues : public Component {
 public:
  float dist = 7.2f;
  float height = 4;

  void OnTriggerEnter(Collider& other) override;
};
