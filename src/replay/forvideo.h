#pragma once
// A scripted shot for filming: from the moment the object starts, the camera turns and glides
// along, the vehicle's headlights come on and go off, smoke starts and the vehicle rolls ahead,
// all on a fixed timeline (seconds after start):
//   0.5 first headlight on (both off at 5.5)   0.75 second headlight on
//   2   camera turns to world y 120 over 12 s   3   camera moves to world x 683, z 470 over 12 s
//   5   smoke on                                8   vehicle moves to local x 100 over 15 s
#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

class forvideo : public Component {
 public:
  Ref<GameObject> cam;
  Ref<GameObject> car;
  Ref<GameObject> frontlight1;
  Ref<GameObject> frontlight2;
  Ref<GameObject> smoke;

  void Start() override;

  void frontlight1On();
  void frontlight2On();
  void lightsOff();
  void smokeOn();
};
