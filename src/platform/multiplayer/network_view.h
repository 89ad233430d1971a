#pragma once
// A networked object: its id in the room, the player it belongs to, and the remote calls its
// scripts answer. A call is sent to all clients of the room (through the server, so every
// client sees the room's calls in one order) and runs only if a script registered its name.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/multiplayer/snapshot_buffer.h"

class NetworkView : public Component {
 public:
  using Handler = std::function<void(const std::vector<float>& args, int senderActor)>;

  int viewID = 0;
  int ownerActor = 0;  // 0: a scene object, owned by the room
  bool isMine = false;

  void SetViewID(int id);
  void RegisterRpc(const std::string& method, Handler handler);
  void RPC(const std::string& method, const std::vector<float>& args = {});
  // A call that came from the room; false (logged) when no script here answers that name.
  bool Dispatch(const std::string& method, const std::vector<float>& args, int senderActor);
  void OnDestroy() override;

 private:
  std::map<std::string, Handler> rpcs_;
};

// Keeps the copies of a moving object together: the owner sends its state 20 times a second on
// the state channel, the other clients show it through a snapshot buffer. The copy's body is
// moved by its transform only.
class NetworkTransformSync : public Component {
 public:
  static constexpr double kSendInterval = 0.05;
  void Start() override;
  void Update() override;
  void OnState(const room::Pose& pose);
  // On another player's copy: the time on the owner's network clock that the pose shown now
  // stands for; 0 before the first state.
  double shownAt() const { return shownAt_; }
  // How far that pose lies past the newest state (a guess along its velocity); 0 between states.
  double shownAhead() const { return shownAhead_; }

 private:
  SnapshotBuffer buffer_;
  double nextSend_ = 0;
  double shownAt_ = 0;
  double shownAhead_ = 0;
};
