#pragma once
// Shows another player's vehicle a little in the past, between two states it really had: the
// owner sends its state 20 times a second, and the copy is drawn `delay` behind the newest state,
// so a lost or late state is bridged by its neighbours instead of showing as a jump or a stop.
// When the states run out the copy carries on along its last velocity for a moment, then holds.
#include <deque>

#include "platform/core/math.h"
#include "platform/multiplayer/room_protocol.h"

class SnapshotBuffer {
 public:
  double delay = 0.1;          // seconds behind the newest state: two sends
  double maxExtrapolate = 0.25;

  // A state that arrived at `arrival` on the receiver's clock.
  void Add(const room::Pose& pose, double arrival);
  // The pose to show at `now`; false before the first state. `shownAt`, when given, receives the
  // time on the sender's clock that the pose stands for, and `ahead` how far (seconds) that lies
  // past the newest state, where the pose is a guess along its velocity (0 between two states).
  bool Sample(double now, Vector3& position, Quaternion& rotation, double* shownAt = nullptr, double* ahead = nullptr) const;
  bool empty() const { return snaps_.empty(); }

 private:
  std::deque<room::Pose> snaps_;  // by sender time, oldest first
  double offset_ = 0;             // receiver clock minus sender clock, with the link's delay
  bool haveOffset_ = false;
};
