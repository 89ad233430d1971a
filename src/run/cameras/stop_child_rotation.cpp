/*
 * Late in each frame the camera is put at a fixed offset from the anchor the zones write, then
 * turned to the driven vehicle once one is found.
 */
#include "run/cameras/stop_child_rotation.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

void stopChildRotation::Awake() { obj = this; }

void stopChildRotation::LateUpdate() {
  // Shows only while there is no vehicle: LookAt below replaces it, working from the position set
  // next.
  transform().SetRotation(rotation);
  transform().SetPosition(position + Vector3(35, 2, 10));
  // Looked for again only while there is none, never every frame.
  if (!kerrowCamera) kerrowCamera = VehicleCamera::FindFirst();
  if (kerrowCamera && kerrowCamera->playerCar) transform().LookAt(kerrowCamera->playerCar->transform().position());
}

static const bool registered = [] {
  Registry::Class<stopChildRotation>("stopChildRotation")
      .Static("obj", &stopChildRotation::obj)
      .Field("position", &stopChildRotation::position);
  return true;
}();
