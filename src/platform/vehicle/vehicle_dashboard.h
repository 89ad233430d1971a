#pragma once
// The driving dashboard: shows the speed (km/h) and engine state of the vehicle bound to it.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"

class VehicleController;

class VehicleDashboard : public Component {
 public:
  Ref<VehicleController> vehicle;
  Ref<Text> speedText;

  void SetVehicle(VehicleController* v);
  void Update() override;

  // The first dashboard of the loaded scenes, shown or hidden, or null.
  static VehicleDashboard* FindFirst();
};
