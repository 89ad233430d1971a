#include "run/check_trigger.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_camera.h"

void CheckTrigger::Start() { obj = this; }

void CheckTrigger::OnTriggerEnter(Collider& other) {
  if (!other.gameObject || other.gameObject->name != "CamChange2") return;
  if (VehicleCamera* cam = VehicleCamera::FindFirst()) cam->ChangeCamera(VehicleCameraMode::Wheel);
  Invoke("ResetCam", 2.5f);
}

void CheckTrigger::ResetCam() {
  if (VehicleCamera* cam = VehicleCamera::FindFirst()) cam->ChangeCamera(VehicleCameraMode::Chase);
}

static const bool registered = [] {
  Registry::Class<CheckTrigger>("CheckTrigger").Static("obj", &CheckTrigger::obj).Op("ResetCam", &CheckTrigger::ResetCam);
  return true;
}();
