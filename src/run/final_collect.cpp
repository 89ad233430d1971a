/*
 * Frees the first child before destroying the pickup; one already being destroyed ignores further
 * entries, so the effect goes off once.
 */
#include "run/final_collect.h"

#include "platform/core/registry.h"
#include "run/zone_support.h"

void FinalCollect::OnTriggerEnter(Collider& other) {
  if (gameObject->IsBeingDestroyed() || !ZoneSupport::Tagged(other, "Player")) return;
  ZoneSupport::ReleaseFirstChild(*this);
  GameObject::Destroy(gameObject);
}

static const bool registered = [] {
  Registry::Class<FinalCollect>("FinalCollect");
  return true;
}();
