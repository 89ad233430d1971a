#pragma once
// An attention pulse: 0.8 s after it starts and then every 0.5 s, its object punch-scales by
// 0.35 on x and y over 0.5 s.
#include "platform/core/component.h"

class ButtonAnimPunch : public Component {
 public:
  void Start() override;
  void Punch();
};
