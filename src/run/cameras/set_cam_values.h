#pragma once
// A zone that sets how high above and how far behind the vehicle the chase view rides.
#include "platform/core/component.h"
#include "platform/vehicle/vehicle_camera.h"

class Collider;

class SetCamValues : public Component {
 public:
  // Without values of its own a zone gives back the usual chase view.
  float dist = VehicleCamera::kDefaultDistance;
  float height = VehicleCamera::kDefaultHeight;

  void OnTriggerEnter(Collider& other) override;
};
