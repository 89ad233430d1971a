/*
 * Turns a restore point into a remote call and passes it to one replaceable sender, which by
 * default goes through the object's network view.
 */
#include "checkpoints/remote_respawn.h"

#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/multiplayer/network_view.h"

namespace {

void ThroughNetworkView(GameObject& root, const std::string& method, const std::vector<float>& args) {
  if (auto* view = root.GetComponent<NetworkView>()) view->RPC(method, args);
  else Log::Info(method + " for " + root.name + ": it has no network view, nobody to tell");
}

// Returns a reference, so the assignment in SetSender replaces the sender for every later Send.
RemoteRespawn::Sender& Current() {
  static RemoteRespawn::Sender sender = ThroughNetworkView;
  return sender;
}

}  // namespace

void RemoteRespawn::Send(GameObject& root, const Vector3& restorePoint) {
  Current()(root, "Respawn", {restorePoint.x, restorePoint.y, restorePoint.z});
}

void RemoteRespawn::SetSender(Sender sender) { Current() = sender ? std::move(sender) : ThroughNetworkView; }
