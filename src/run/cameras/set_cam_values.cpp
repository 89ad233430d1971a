/*
 * Entering with the "Player" tag copies this zone's two values to the first vehicle camera found;
 * they stay in force after leaving, since nothing here restores the old ones.
 */
#include "run/cameras/set_cam_values.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_camera.h"
#include "run/zone_support.h"

void SetCamValues::OnTriggerEnter(Collider& other) {
  if (!ZoneSupport::Tagged(other, "Player")) return;
  Log::Info("setcamvalue");
  if (VehicleCamera* cam = VehicleCamera::FindFirst()) {
    cam->height = height;
    cam->distance = dist;
  }
}

static const bool registered = [] {
  Registry::Class<SetCamValues>("SetCamValues").Field("dist", &SetCamValues::dist).Field("height", &SetCamValues::height);
  return true;
}();
