/*
 * Schedules callcomplete Delaytime seconds after a hit by something tagged "Player"; despite the
 * class name, the run ends through the car's Complete.
 */
#include "run/calllevelfail.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/zone_support.h"

void calllevelfail::OnCollisionEnter(const Collision& collision) {
  if (!ZoneSupport::Tagged(collision, "Player")) return;
  Log::Info("calllevelfail: hit by " + collision.gameObject->name);
  Invoke("callcomplete", Delaytime);
}

void calllevelfail::callcomplete() {
  // Reads obj only once the delay is over; with no car there, the hit has no effect.
  if (Kerrow_EnterExitCar::obj) Kerrow_EnterExitCar::obj->Complete();
}

static const bool registered = [] {
  Registry::Class<calllevelfail>("calllevelfail")
      .Field("Delaytime", &calllevelfail::Delaytime)
      .Op("callcomplete", &calllevelfail::callcomplete);
  return true;
}();
