#pragma once
// On the driven vehicle: watches the camera zones it drives through by their names. Passing a
// "CamChange2" zone shows the jump from beside the front wheel for a moment before the chase
// view comes back.
#include "platform/core/component.h"
#include "platform/core/object.h"

class Collider;

class CheckTrigger : public Component {
 public:
  static inline Ref<CheckTrigger> obj;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  void ResetCam();
};
