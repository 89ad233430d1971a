/*
 * Starts the stunt when the vehicle enters: the static flag goes up, automatic resetting goes off,
 * and the two objects looked up in Start are hidden. SwitchCam and ResetCam work apart from the
 * zone, showing the wheel view and returning to the chase view.
 */
#include "run/enter_start_stunts.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_dashboard.h"
#include "platform/vehicle/vehicle_settings.h"
#include "run/zone_support.h"

void EnterStartStunts::Start() {
  if (VehicleDashboard* d = VehicleDashboard::FindFirst()) dashboard = d->gameObject;
  SSS = GameObject::FindWithTag("Home");
}

void EnterStartStunts::OnTriggerEnter(Collider& other) {
  if (!ZoneSupport::Tagged(other, "Player")) return;
  Log::Info("calling level complete");
  // Static, so it outlasts this zone; CharInit::Awake lowers it for a new run.
  startedstunts = true;
  // A vehicle on its roof is now part of the stunt, not something to fix.
  VehicleSettings::Get().autoReset = false;
  ZoneSupport::Show(dashboard, false);
  ZoneSupport::Show(SSS, false);
  // Hiding ends as soon as other code activates the dashboard; the new position stays until
  // something moves it.
  if (dashboard) dashboard->transform.SetPosition({2000, 0, 0});
}

void EnterStartStunts::SwitchCam() {
  if (VehicleCamera* cam = VehicleCamera::FindFirst()) cam->ChangeCamera(VehicleCameraMode::Wheel);
  Invoke("ResetCam", 5.0f);
}

void EnterStartStunts::ResetCam() {
  // Nothing here clears reset, so calls after the first leave the camera alone.
  if (reset) return;
  reset = true;
  if (VehicleCamera* cam = VehicleCamera::FindFirst()) cam->ChangeCamera(VehicleCameraMode::Chase);
}

static const bool registered = [] {
  Registry::Class<EnterStartStunts>("EnterStartStunts")
      .Static("startedstunts", &EnterStartStunts::startedstunts)
      .Field("SSS", &EnterStartStunts::SSS)
      .Field("dashboard", &EnterStartStunts::dashboard)
      .Field("reset", &EnterStartStunts::reset)
      .Op("SwitchCam", &EnterStartStunts::SwitchCam)
      .Op("ResetCam", &EnterStartStunts::ResetCam);
  return true;
}();
