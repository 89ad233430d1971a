/*
 * Waits 3.5 seconds after a collider tagged "Player" enters, then enables the target's animator.
 * The animator has to start disabled for the wait to show.
 */
#include "run/scenery/make_animtrue1.h"

#include "platform/animation/animator.h"
#include "platform/core/registry.h"
#include "run/zone_support.h"

void MakeAnimtrue1::OnTriggerEnter(Collider& other) {
  if (!ZoneSupport::Tagged(other, "Player")) return;
  Invoke("MakeAnimTrue", 3.5f);
}

void MakeAnimtrue1::MakeAnimTrue() {
  // A missing target or one without an animator is passed over.
  if (Animator* a = animtoObj ? animtoObj->GetComponent<Animator>() : nullptr) a->SetEnabled(true);
}

static const bool registered = [] {
  Registry::Class<MakeAnimtrue1>("MakeAnimtrue1")
      .Field("animtoObj", &MakeAnimtrue1::animtoObj)
      .Op("MakeAnimTrue", &MakeAnimtrue1::MakeAnimTrue);
  return true;
}();
