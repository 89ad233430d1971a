#pragma once
// The challenge-ramp invitation: driving into it offers to swap the ramp being played for a
// special challenge ramp whose goal pays 1000 cash. Either way the next run starts over.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Collider;
class GameObject;

class NewChallengeModeController : public Component {
 public:
  Ref<GameObject> challengeObj;     // the invitation zone
  Ref<GameObject> challengeCanvas;  // the invitation screen
  Ref<GameObject> currentRamp, currentRampControllers;
  Ref<GameObject> challengeModeRamp;
  Ref<GameObject> carControllers;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  void ButtonActions(const std::string& clicked);
};
