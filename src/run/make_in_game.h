#pragma once
// Asks for an interstitial as the run opens, so one is ready when the run ends.
#include "platform/core/component.h"

class MakeInGame : public Component {
 public:
  void Start() override;
};
