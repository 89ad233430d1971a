#include "multiplayer/race_catch_zone.h"

#include "multiplayer/game_manager_multi_player.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/multiplayer/network_view.h"
#include "platform/physics/collider.h"

void RaceCatchZone::OnTriggerEnter(Collider& other) {
  if (!other.gameObject || other.gameObject->tag != "Player") return;
  // Another player's copy falling past is that player's own client's business.
  NetworkView* vehicle = other.gameObject->GetComponentInParent<NetworkView>();
  if (!vehicle || !vehicle->isMine || !GameManagerMultiPlayer::inst) return;
  GameManagerMultiPlayer::inst->PutBackAtStart(*vehicle->gameObject);
}

static const bool registered = [] {
  Registry::Class<RaceCatchZone>("RaceCatchZone");
  return true;
}();
