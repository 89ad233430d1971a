#pragma once
// A helicopter crossing the sky along world x that climbs or sinks towards the height of the
// player's finger (the pointer), its rotor spinning.
#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

class HeliMovement : public Component {
 public:
  Ref<GameObject> topHelix;  // the rotor
  float speed = 0;           // units per physics step
  float toleranceY = 10;

  void Start() override;
  void FixedUpdate() override;
};
