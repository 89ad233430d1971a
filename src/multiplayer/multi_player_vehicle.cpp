/*
 * Registers two calls on the vehicle's network view and answers them. An arrival is passed to the
 * race manager along with whether this copy is the local player's, so each client works out its
 * own win or loss from the same call.
 */
#include "multiplayer/multi_player_vehicle.h"

#include "multiplayer/game_manager_multi_player.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/multiplayer/network_view.h"
#include "platform/physics/rigidbody.h"

void MultiPlayerVehicle::Awake() { Register(); }
void MultiPlayerVehicle::Start() { Register(); }

// The service gives the copy its network view right after building it, so the calls are
// registered on whichever comes first.
void MultiPlayerVehicle::Register() {
  if (registered_) return;
  auto* view = gameObject->GetComponent<NetworkView>();
  if (!view) view = gameObject->AddComponent<NetworkView>();
  view->RegisterRpc("CheckForComnplete", [this](const std::vector<float>&, int) { CheckForComnplete(); });
  view->RegisterRpc("Respawn", [this](const std::vector<float>& a, int) {
    // The position arrives as a flat list of x, y and z; a list of any other length is ignored.
    if (a.size() == 3) Respawn(a[0], a[1], a[2]);
  });
  registered_ = true;
}

void MultiPlayerVehicle::CheckForComnplete() {
  auto* view = gameObject->GetComponent<NetworkView>();
  // A copy without a view counts as the opponent's, which makes the arrival a loss here.
  if (GameManagerMultiPlayer::inst) GameManagerMultiPlayer::inst->RaceDecided(view && view->isMine);
}

void MultiPlayerVehicle::Respawn(float x, float y, float z) {
  auto* view = gameObject->GetComponent<NetworkView>();
  if (!view || !view->isMine) return;
  transform().SetPosition({x, y, z});
  if (auto* rb = gameObject->GetComponent<Rigidbody>()) {
    // Both are cleared, or the vehicle would carry its old speed and spin on from the restore
    // point.
    rb->SetVelocity({0, 0, 0});
    rb->SetAngularVelocity({0, 0, 0});
  }
  Engine::Get().NotifyTeleported(*gameObject);
}

static const bool registered = [] {
  Registry::Class<MultiPlayerVehicle>("MultiPlayerVehicle")
      .Op("CheckForComnplete", &MultiPlayerVehicle::CheckForComnplete)
      .Op("Respawn", &MultiPlayerVehicle::Respawn);
  return true;
}();
