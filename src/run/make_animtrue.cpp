#include "run/make_animtrue.h"

#include "platform/animation/animator.h"
#include "platform/physics/rigidbody.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_camera.h"
#include "run/char_init.h"
#include "run/enter_start_stunts.h"
#include "run/r_vehicle_starter.h"
#include "run/zone_support.h"

void MakeAnimtrue::OnTriggerEnter(Collider& other) {
  if (ZoneSupport::Spent(*this) || !ZoneSupport::Tagged(other, "Player")) return;
  if (CharInit::_inst) playerCar = CharInit::_inst->playerVehicle;
  if (!controlsObj && RVehicleStarter::obj) controlsObj = RVehicleStarter::obj->mobilecontrols;
  Invoke("MakeAnimTrue", 1.1f);
  ZoneSupport::Spend(*this);
  if (playerCar && objToAnim) playerCar->transform.SetParent(&objToAnim->transform, true);
  if (Rigidbody* rb = playerCar ? playerCar->GetComponent<Rigidbody>() : nullptr) {
    rb->constraints = RigidbodyConstraints::FreezeAll;
    // Kinematic, the body follows the carrier it is parented to instead of fighting it.
    rb->isKinematic = true;
  }
  ZoneSupport::Show(controlsObj, false);
  // Standing on the carrier before it moves, and again after the ride until the player drives
  // off, is not a stunt come to rest: the ride must not end the run.
  EnterStartStunts::startedstunts = false;
  if (VehicleCamera* cam = VehicleCamera::FindFirst()) {
    cam->height = height;
    cam->distance = dist;
  }
}

void MakeAnimtrue::MakeAnimTrue() {
  if (Animator* a = objToAnim ? objToAnim->GetComponent<Animator>() : nullptr) a->SetEnabled(true);
}

static const bool registered = [] {
  Registry::Class<MakeAnimtrue>("MakeAnimtrue")
      .Field("objToAnim", &MakeAnimtrue::objToAnim)
      .Field("playerCar", &MakeAnimtrue::playerCar)
      .Field("controlsObj", &MakeAnimtrue::controlsObj)
      .Field("dist", &MakeAnimtrue::dist)
      .Field("height", &MakeAnimtrue::height)
      .Op("MakeAnimTrue", &MakeAnimtrue::MakeAnimTrue);
  return true;
}();
