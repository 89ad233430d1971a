/*
 * Tells camera zones apart by the name of the object entered. "CamChange2" moves the side camera's
 * anchor to this object and shows the wheel view for 2.5 seconds; "CamChange3" hands that camera a
 * rotation.
 */
#include "run/check_trigger.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_camera.h"
#include "run/cameras/stop_child_rotation.h"

void CheckTrigger::Start() { obj = this; }

void CheckTrigger::OnTriggerEnter(Collider& other) {
  if (!other.gameObject) return;
  const std::string& zone = other.gameObject->name;
  if (zone == "CamChange2") {
    if (VehicleCamera* cam = VehicleCamera::FindFirst()) cam->ChangeCamera(VehicleCameraMode::Wheel);
    // The side view stands beside the point where the vehicle passed.
    if (stopChildRotation::obj) stopChildRotation::obj->position = transform().position();
    // Runs even when no camera was found; ResetCam looks the camera up again.
    Invoke("ResetCam", 2.5f);
  } else if (zone == "CamChange3") {
    // GetChild(0) needs a child, so an object without one leaves the stored rotation unchanged.
    if (stopChildRotation::obj && transform().childCount() > 0)
      stopChildRotation::obj->rotation = transform().GetChild(0)->rotation();
  }
}

void CheckTrigger::ResetCam() {
  if (VehicleCamera* cam = VehicleCamera::FindFirst()) cam->ChangeCamera(VehicleCameraMode::Chase);
}

static const bool registered = [] {
  Registry::Class<CheckTrigger>("CheckTrigger").Static("obj", &CheckTrigger::obj).Op("ResetCam", &CheckTrigger::ResetCam);
  return true;
}();
