#pragma once
// The two-player race's "Respawn" call: a checkpoint tells every client of the room where a
// vehicle that fell into it comes back, through the network view on the vehicle's root object.
// Until the race's client is in the game no room is joined, and the call goes nowhere; a test or
// the race installs the sender that carries it.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"

class GameObject;

class RemoteRespawn {
 public:
  // Carries one remote call by name, with its float arguments, for the networked object `root`.
  using Sender = std::function<void(GameObject& root, const std::string& method, const std::vector<float>& args)>;

  // Sends "Respawn" with the restore point's world position as three floats.
  static void Send(GameObject& root, const Vector3& restorePoint);
  // Null puts the default back (no room: the call is dropped).
  static void SetSender(Sender sender);
};
