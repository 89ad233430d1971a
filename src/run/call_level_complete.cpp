/*
 * Waits Delaytime seconds after a collider tagged "Player" enters, then calls Complete on the
 * current car.
 */
#include "run/call_level_complete.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/zone_support.h"

void CallLevelComplete::OnTriggerEnter(Collider& other) {
  if (!ZoneSupport::Tagged(other, "Player")) return;
  Log::Info("CallLevelComplete");
  Invoke("callcomplete", Delaytime);
}

void CallLevelComplete::callcomplete() {
  // The car is looked up when the delay ends, so an empty obj at that moment means nothing
  // happens.
  if (Kerrow_EnterExitCar::obj) Kerrow_EnterExitCar::obj->Complete();
}

static const bool registered = [] {
  Registry::Class<CallLevelComplete>("CallLevelComplete")
      .Field("Delaytime", &CallLevelComplete::Delaytime)
      .Op("callcomplete", &CallLevelComplete::callcomplete);
  return true;
}();
