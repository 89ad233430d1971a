#pragma once
// The camera rig of the driven vehicle: a chase view from behind and above, or the wheel view
// from low beside the front wheel. The rig object carries (or parents) the Camera that renders.
// The chase view follows smoothly, looks ahead of the vehicle along its path, rises and pulls
// back while the vehicle flies (so the arc and the landing show), widens its view at speed,
// and keeps out of the ramp: it comes in front of whatever solid lies between it and the car,
// and never ends inside a solid shape.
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
  float flightRise = 4.0f;  // extra height and distance while airborne
  float lookAhead = 0.35f;  // seconds of travel the view looks ahead
  float baseFieldOfView = 60;
  float speedFieldOfView = 14;  // degrees wider at top speed
  float speedLinesFrom = 0.55f;   // share of top speed where the speed streaks start to show

  // How strongly the speed streaks show at `speedShare` of top speed: none up to the threshold,
  // then rising to full at top speed.
  float SpeedLineStrength(float speedShare) const;

  void SetTarget(VehicleController* vehicle);
  void ChangeCamera(VehicleCameraMode mode);

  void LateUpdate() override;

  // The first vehicle camera of the loaded scenes, shown or hidden, or null.
  static VehicleCamera* FindFirst();

 private:
  Vector3 heading_;
  Vector3 smoothed_;
  float rise_ = 0;
  bool snap_ = true;
};
