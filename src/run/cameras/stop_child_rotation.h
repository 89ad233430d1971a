#pragma once
// The side-view camera of a jump: it stands beside the point where the vehicle passed the camera
// zone and turns to follow it.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class VehicleCamera;

class stopChildRotation : public Component {
 public:
  static inline Ref<stopChildRotation> obj;

  Quaternion rotation;
  Vector3 position;  // the anchor, written by the camera zones
  Ref<VehicleCamera> kerrowCamera;  // whose vehicle it turns to, found once

  void Awake() override;
  void LateUpdate() override;
};
