#pragma once
// Below the walkways: a character who falls in starts the run over, the whole scene reloaded.
#include "platform/core/component.h"

class Collider;

class charFail : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
};
