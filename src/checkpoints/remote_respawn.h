#pragma once
// The two-player race's "Respawn" call: a checkpoint tells every client of the room where a
// vehicle that fell into it comes back, through the network view on the vehicle's root object
// (the race's vehicle answers it by moving its own copy there).
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"

class GameObject;

class RemoteRespawn {
 public:
  // Carries one remote call by name, with its float arguments, for the networked object `root`.
  using Sender = std::function<void(GameObject& root, const std::string& method, const std::vector<float>& args)>;

  // Sends "Respawn" with the restore point's world position as three floats. An object without
  // a network view (not one of the race's vehicles) has nobody to tell; that is logged.
  static void Send(GameObject& root, const Vector3& restorePoint);
  // Replaces the network view's call (tests watch the calls this way); null puts it back.
  static void SetSender(Sender sender);
};
