#pragma once
// The hood camera: it rides with the vehicle but keeps the heading it was created with.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class stopHoodCamRotation : public Component {
 public:
  static inline Ref<stopHoodCamRotation> obj;

  Quaternion rotation;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
};
