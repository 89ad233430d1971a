#pragma once
// A zone that ends the stunt as complete a moment after the vehicle drove into it, opening the
// classic results page through the driven vehicle.
#include "platform/core/component.h"

class Collider;

class CallLevelComplete : public Component {
 public:
  float Delaytime = 0;  // seconds

  void OnTriggerEnter(Collider& other) override;

  void callcomplete();
};
