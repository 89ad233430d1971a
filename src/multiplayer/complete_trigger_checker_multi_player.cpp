/*
 * Turns the first touch of the goal by this client's own vehicle into two network calls: one on
 * the vehicle's view, which decides the race, and one on the goal's view, which switches the goal
 * off. Awake must have run first, because it gives the goal its view, ID and call handler.
 */
#include "multiplayer/complete_trigger_checker_multi_player.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/multiplayer/network_view.h"
#include "platform/physics/collider.h"

void CompleteTriggerCheckerMultiPlayer::Awake() {
  inst = this;
  auto* view = gameObject->GetComponent<NetworkView>();
  if (!view) view = gameObject->AddComponent<NetworkView>();
  view->SetViewID(kSceneViewID);
  view->RegisterRpc("DisableCollider", [this](const std::vector<float>&, int) { DisableCollider(); });
}

void CompleteTriggerCheckerMultiPlayer::OnTriggerEnter(Collider& other) {
  if (taken || !other.gameObject || other.gameObject->tag != "Player") return;
  // The root networked object of the arriving vehicle; another player's copy passing through
  // is that player's own client's business.
  NetworkView* vehicle = other.gameObject->GetComponentInParent<NetworkView>();
  if (!vehicle || !vehicle->isMine) return;
  // Set before the calls go out, so another collider of the same vehicle can't send them again.
  taken = true;
  vehicle->RPC("CheckForComnplete");
  if (auto* view = gameObject->GetComponent<NetworkView>()) view->RPC("DisableCollider");
}

void CompleteTriggerCheckerMultiPlayer::DisableCollider() {
  // Also set here, because a client that didn't send the call learns only from it that the goal is
  // gone.
  taken = true;
  gameObject->SetActive(false);
}

static const bool registered = [] {
  Registry::Class<CompleteTriggerCheckerMultiPlayer>("CompleteTriggerCheckerMultiPlayer")
      .Static("inst", &CompleteTriggerCheckerMultiPlayer::inst)
      .Field("taken", &CompleteTriggerCheckerMultiPlayer::taken)
      .Op("DisableCollider", &CompleteTriggerCheckerMultiPlayer::DisableCollider);
  return true;
}();
