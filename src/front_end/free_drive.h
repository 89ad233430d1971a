#pragma once
// The theme scenes' free drive: the player is at the wheel of `car` from the start, with no run
// around it, and the back key (or the Back button) returns to the menu.
#include "platform/core/component.h"
#include "platform/core/object.h"

class VehicleController;

class FreeDrive : public Component {
 public:
  Ref<VehicleController> car;
  void Start() override;
  void LateUpdate() override;
  void BackToMenu();
};
