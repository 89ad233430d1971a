#pragma once
// A turret, lamp or gun that aims at the point under the player's finger, as long as the player
// who owns it (found on its grandparent) is the local human player and alive.
#include "platform/core/component.h"

// What the aiming script asks of the player that owns it.
class MouseLookPlayer : public Component {
 public:
  bool isLocalHuman = true;
  bool alive = true;
};

class BaseMouseLook : public Component {
 public:
  float posX = 0;
  float posY = 0;

  void Start() override;
  void Update() override;
};
