#pragma once
// A zone that sets a piece of scenery moving a little after the vehicle drives through it.
#include "platform/core/component.h"
#include "platform/core/object.h"

class Collider;
class GameObject;

class MakeAnimtrue1 : public Component {
 public:
  Ref<GameObject> animtoObj;  // carries the animator

  void OnTriggerEnter(Collider& other) override;
  void MakeAnimTrue();
};
