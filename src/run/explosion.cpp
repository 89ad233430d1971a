/*
 * Shows the effect and detaches it when the vehicle enters, then switches the zone off.
 * callcomplete is separate and passes the completion on to the registered Kerrow_EnterExitCar, if
 * any.
 */
#include "run/explosion.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/zone_support.h"

void Explosion::OnTriggerEnter(Collider& other) {
  if (!ZoneSupport::Tagged(other, "Player")) return;
  Log::Info("CallLevelComplete");
  if (ExplosionOBj) {
    ExplosionOBj->SetActive(true);
    // The blast stays where it went off when the zone goes away.
    ExplosionOBj->transform.SetParent(nullptr, true);
  }
  // Comes after the detaching, since an effect still parented here would vanish with the zone.
  gameObject->SetActive(false);
}

void Explosion::callcomplete() {
  if (Kerrow_EnterExitCar::obj) Kerrow_EnterExitCar::obj->Complete();
}

static const bool registered = [] {
  Registry::Class<Explosion>("Explosion")
      .Field("ExplosionOBj", &Explosion::ExplosionOBj)
      .Op("callcomplete", &Explosion::callcomplete);
  return true;
}();
