#pragma once
// The start of a carried section: the vehicle that drives in is fixed onto an animated carrier
// (a lift, a crane, a moving platform), the driving controls go away and the chase camera pulls
// back for the ride; a moment later the carrier starts moving and takes the vehicle along.
#include "platform/core/component.h"
#include "platform/core/object.h"

class Collider;
class GameObject;

class MakeAnimtrue : public Component {
 public:
  Ref<GameObject> objToAnim;    // the carrier, with its animator switched off until the ride
  Ref<GameObject> playerCar;    // the driven vehicle, taken from the run on entry
  Ref<GameObject> controlsObj;  // the driving controls; the run's on-screen controls when unset
  float dist = 0;               // chase camera distance during the ride
  float height = 0;             // chase camera height during the ride

  void OnTriggerEnter(Collider& other) override;

  void MakeAnimTrue();
};
