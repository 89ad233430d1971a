#pragma once
// A cloud drifting along its own -x.
#include "platform/core/component.h"

class CloudMove : public Component {
 public:
  float Speed = 0;  // units per second

  void Update() override;
};
