#pragma once
// The end of a carried section: the screen fades while the vehicle is turned to face the way
// on, then the vehicle is released (it stays on the carrier), the driving controls come back
// and the chase camera returns to its usual place.
#include "platform/core/component.h"
#include "platform/core/object.h"

class Collider;
class GameObject;

class UnFreeze : public Component {
 public:
  Ref<GameObject> playerCar;    // the driven vehicle, taken from the run on entry
  Ref<GameObject> controlsObj;  // the driving controls; the run's on-screen controls when unset
  Ref<GameObject> fadecanvas;

  void OnTriggerEnter(Collider& other) override;

  void Fade();
  void UnFreezeAll();
};
