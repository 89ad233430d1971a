#pragma once
// Rides on every networked race vehicle and answers the calls addressed to it: "CheckForComnplete"
// (this vehicle took the goal: the race is decided on every client, in the room's one order of
// calls, so the first entry wins everywhere) and "Respawn" (a catch zone sends the vehicle back
// to its restore point; only the owner moves it, the others follow its states).
#include "platform/core/component.h"

class MultiPlayerVehicle : public Component {
 public:
  void Awake() override;
  void Start() override;
  void CheckForComnplete();
  void Respawn(float x, float y, float z);

 private:
  void Register();
  bool registered_ = false;
};
