/*
 * Rewrites the bound text at each update from the vehicle's speed and engine state; while the
 * vehicle or the text is missing it changes nothing.
 */
#include "platform/vehicle/vehicle_dashboard.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/vehicle/vehicle_controller.h"

void VehicleDashboard::SetVehicle(VehicleController* v) { vehicle = v; }

void VehicleDashboard::Update() {
  VehicleController* v = vehicle.get();
  if (!v || !speedText) return;
  // Reversing shows as a positive speed: -10 m/s reads 36 km/h.
  int kmh = static_cast<int>(std::lround(std::fabs(v->speed()) * 3.6f));
  speedText->text = v->engineRunning() ? std::to_string(kmh) + " km/h" : "Engine off";
}

VehicleDashboard* VehicleDashboard::FindFirst() {
  return GameObject::FindObjectOfType<VehicleDashboard>(true);
}
