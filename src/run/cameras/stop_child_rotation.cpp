/*
 * Places the camera at a fixed offset from its anchor in every LateUpdate, then aims it at the
 * driven vehicle.
 */
#include "run/cameras/stop_child_rotation.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

void stopChildRotation::Awake() { obj = this; }

void stopChildRotation::LateUpdate() {
  // Shows only while no driven vehicle is found; otherwise LookAt, which needs the new position
  // first, replaces it.
  transform().SetRotation(rotation);
  transform().SetPosition(position + Vector3(35, 2, 10));
  VehicleCamera* cam = VehicleCamera::FindFirst();
  if (cam && cam->playerCar) transform().LookAt(cam->playerCar->transform().position());
}

static const bool registered = [] {
  Registry::Class<stopChildRotation>("stopChildRotation")
      .Static("obj", &stopChildRotation::obj)
      .Field("position", &stopChildRotation::position);
  return true;
}();
