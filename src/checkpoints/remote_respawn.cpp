#include "checkpoints/remote_respawn.h"

#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace {
RemoteRespawn::Sender& Current() {
  static RemoteRespawn::Sender sender;
  return sender;
}
}  // namespace

void RemoteRespawn::Send(GameObject& root, const Vector3& restorePoint) {
  std::vector<float> args{restorePoint.x, restorePoint.y, restorePoint.z};
  if (Current()) Current()(root, "Respawn", args);
  else Log::Info("Respawn for " + root.name + ": not in a room, nobody to tell");
}

void RemoteRespawn::SetSender(Sender sender) { Current() = std::move(sender); }
