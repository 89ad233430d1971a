/*
 * Gives the linked vehicle to the player while this component is enabled and takes control away
 * when it is disabled.
 */
#include "results/challenge_car_controls.h"

#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_controller.h"

void ChallengeCarControls::OnEnable() {
  if (!car) return;
  car->SetCanControl(true);
  if (!car->engineRunning()) car->StartEngine();
}

void ChallengeCarControls::OnDisable() {
  // Only control is withdrawn; the engine is not stopped here.
  if (car) car->SetCanControl(false);
}

static const bool registered = [] {
  Registry::Class<ChallengeCarControls>("ChallengeCarControls").Field("car", &ChallengeCarControls::car);
  return true;
}();
