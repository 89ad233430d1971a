/*
 * Adds each script only where it is missing, so a repeated call on the same vehicle makes no
 * doubles; a null vehicle is ignored.
 */
#include "run/driven_vehicle.h"

#include "platform/core/game_object.h"
#include "run/check_trigger.h"
#include "run/player_car_reverse_fall.h"
#include "run/run_stats.h"

void EquipDrivenVehicle(GameObject* vehicle) {
  if (!vehicle) return;
  if (!vehicle->GetComponent<CheckTrigger>()) vehicle->AddComponent<CheckTrigger>();
  if (!vehicle->GetComponent<PlayerCarReverseFall>()) vehicle->AddComponent<PlayerCarReverseFall>();
  if (!vehicle->GetComponent<RunStats>()) vehicle->AddComponent<RunStats>();
}
