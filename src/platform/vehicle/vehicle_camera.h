#pragma once
// The camera rig of the driven vehicle: a chase view from behind and above, or the wheel view
// from low beside the front wheel. The rig object carries (or parents) the Camera that renders.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class VehicleController;

enum class VehicleCameraMode { Chase = 0, Wheel = 1 };

class VehicleCamera : public Component {
 public:
  Ref<VehicleController> playerCar;  // the vehicle followed
  VehicleCameraMode cameraMode = VehicleCameraMode::Chase;
  float height = 3.0f;     // chase view: above the vehicle
  float distance = 8.0f;   // chase view: behind the vehicle
  float followRate = 6.0f; // how quickly the chase view swings round behind a turning vehicle

  void SetTarget(VehicleController* vehicle);
  void ChangeCamera(VehicleCameraMode mode);

  void LateUpdate() override;

  // The first vehicle camera of the loaded scenes, shown or hidden, or null.
  static VehicleCamera* FindFirst();

 private:
  Vector3 heading_;
};
