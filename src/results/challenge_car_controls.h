#pragma once
// The timed challenge's driving controls. While they show, the arena's vehicle is the player's
// to drive, its engine running; hidden (time up, target reached, back to the run) the vehicle
// takes no input and rolls to a stop.
#include "platform/core/component.h"
#include "platform/core/object.h"

class VehicleController;

class ChallengeCarControls : public Component {
 public:
  Ref<VehicleController> car;

  void OnEnable() override;
  void OnDisable() override;
};
