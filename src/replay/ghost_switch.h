#pragma once
// A button that switches the ghost on and off ("GHOST ON" / "GHOST OFF"), on the settings page
// and in the run's pause menu alike: both change the one stored setting.
#include "platform/core/component.h"
#include "platform/core/object.h"

class Text;

class GhostSwitch : public Component {
 public:
  Ref<Text> caption;

  void Start() override;
  void Update() override;
  void Toggle();
};
