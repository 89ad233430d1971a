/*
 * Frees the carried vehicle in two delayed steps after the player enters the zone. The trigger
 * settles which vehicle and controls to use, then Fade turns the vehicle and UnFreezeAll hands it
 * back.
 */
#include "run/un_freeze.h"

#include "platform/physics/rigidbody.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_camera.h"
#include "run/char_init.h"
#include "run/r_vehicle_starter.h"
#include "run/zone_support.h"

void UnFreeze::OnTriggerEnter(Collider& other) {
  if (ZoneSupport::Spent(*this) || !ZoneSupport::Tagged(other, "Player")) return;
  if (CharInit::_inst) playerCar = CharInit::_inst->playerVehicle;
  // Controls already set are kept, whereas the vehicle is replaced whenever a CharInit exists.
  if (!controlsObj && RVehicleStarter::obj) controlsObj = RVehicleStarter::obj->mobilecontrols;
  ZoneSupport::Spend(*this);
  // Both delays count from entry, so the fade has 0.7 s on screen before UnFreezeAll hides it.
  Invoke("Fade", 0.4f);
  Invoke("UnFreezeAll", 1.1f);
}

void UnFreeze::Fade() {
  ZoneSupport::Show(fadecanvas, true);
  // Turned behind the fade, so the player never sees the vehicle snap round.
  if (playerCar) playerCar->transform.SetRotation(Quaternion::Euler(0, 270, 0));
}

void UnFreeze::UnFreezeAll() {
  // Without a vehicle or a rigidbody only the release is skipped; controls, fade and camera are
  // still restored.
  if (Rigidbody* rb = playerCar ? playerCar->GetComponent<Rigidbody>() : nullptr) {
    rb->constraints = RigidbodyConstraints::None;
    rb->isKinematic = false;
  }
  ZoneSupport::Show(controlsObj, true);
  ZoneSupport::Show(fadecanvas, false);
  // Off the carrier the usual chase view comes back.
  if (VehicleCamera* cam = VehicleCamera::FindFirst()) {
    cam->height = VehicleCamera::kDefaultHeight;
    cam->distance = VehicleCamera::kDefaultDistance;
  }
}

static const bool registered = [] {
  Registry::Class<UnFreeze>("UnFreeze")
      .Field("playerCar", &UnFreeze::playerCar)
      .Field("controlsObj", &UnFreeze::controlsObj)
      .Field("fadecanvas", &UnFreeze::fadecanvas)
      .Op("Fade", &UnFreeze::Fade)
      .Op("UnFreezeAll", &UnFreeze::UnFreezeAll);
  return true;
}();
