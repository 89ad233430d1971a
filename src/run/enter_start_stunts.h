#pragma once
// The stunt-start zone of a ramp. Driving into it starts the stunt: the dashboard and the home
// building go away, an overturned vehicle is no longer put back on its wheels, and from now on
// the vehicle coming to rest ends the run. The flag survives scene loads and only the classic
// results page's reset clears it.
#include "platform/core/component.h"
#include "platform/core/object.h"

class Collider;
class GameObject;

class EnterStartStunts : public Component {
 public:
  static inline bool startedstunts = false;

  Ref<GameObject> SSS;        // the object tagged "Home"
  Ref<GameObject> dashboard;  // the first driving dashboard of the scene
  bool reset = false;         // the chase view has been restored once

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  void SwitchCam();
  void ResetCam();
};
