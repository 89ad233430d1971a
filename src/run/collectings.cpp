/*
 * Counts a pickup once, for the scene and for the challenge controller if there is one, then hides
 * its mesh and switches the object off 0.1 seconds later.
 */
#include "run/collectings.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/render/mesh_renderer.h"
#include "results/challenge_mode_controller.h"
#include "run/zone_support.h"

void collectings::Start() {
  // The count is static and outlives a scene load, so it is cleared here. Every pickup's Start
  // does this, so one started later clears it too.
  collected = 0;
  instance = this;
  Log::Info(std::to_string(collected));
  if (!effect.empty()) auido = GetComponent<AudioSource>();
}

void collectings::OnTriggerEnter(Collider& other) {
  if (ZoneSupport::Spent(*this) || !ZoneSupport::Tagged(other, "Player")) return;
  collected += 1;
  if (ChallengeModeController::inst) ChallengeModeController::inst->totalcollected += 1;
  // Let go before makingfalse, because deactivating the pickup would also stop its children.
  ZoneSupport::ReleaseFirstChild(*this);
  if (MeshRenderer* look = GetComponent<MeshRenderer>()) look->SetEnabled(false);
  ZoneSupport::Spend(*this);
  Invoke("makingfalse", 0.1f);
}

void collectings::makingfalse() { gameObject->SetActive(false); }

static const bool registered = [] {
  Registry::Class<collectings>("collectings")
      .Static("collected", &collectings::collected)
      .Static("instance", &collectings::instance)
      .Field("effect", &collectings::effect)
      .Field("auido", &collectings::auido)
      .Op("makingfalse", &collectings::makingfalse);
  return true;
}();
