#pragma once
// The camera rig of the driven vehicle: a chase view from behind and above, or the wheel view
// from low beside the front wheel. The rig object carries (or parents) the Camera that renders.
// The chase view rides high enough to see over the car down the road, follows the slope it
// drives on, looks along the road ahead (so a bend shows before the car is in it), rises and
// pulls back while the vehicle flies (so the arc and the landing show), widens its view at
// speed, and keeps out of the ramp: it comes in front of whatever stands between it and the car,
// never sits below the road under it, and never ends inside a solid shape. Brought back from the
// wheel view, or after its vehicle was put somewhere else, it takes its place at once.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class RoadGuide;
class VehicleController;

enum class VehicleCameraMode { Chase = 0, Wheel = 1 };

class VehicleCamera : public Component {
 public:
  // The chase view's place on a level road: as high and as far back as today's stunt games sit,
  // high enough to see the road beyond the car and the kicker before it arrives.
  static constexpr float kDefaultHeight = 4.5f;
  static constexpr float kDefaultDistance = 10.0f;

  Ref<VehicleController> playerCar;  // the vehicle followed
  Ref<RoadGuide> road;               // the road the chase view looks along, if any
  VehicleCameraMode cameraMode = VehicleCameraMode::Chase;
  float height = kDefaultHeight;      // chase view: above the vehicle
  float distance = kDefaultDistance;  // chase view: behind the vehicle
  float followRate = 6.0f; // how quickly the chase view swings round behind a turning vehicle
  float flightRise = 4.0f;  // extra height and distance while airborne
  float lookAhead = 1.0f;   // seconds of travel to the point ahead the view looks towards
  float lookLead = 0.6f;    // how far the aim moves from the car towards that point (0 to 1)
  float roadFollow = 0.85f;  // how far the view's heading turns from the car's towards that point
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
  void Chase(VehicleController& car);
  // The point the chase view looks towards, ahead of the car along the road (or its way).
  Vector3 PointAhead(VehicleController& car, const Vector3& flat) const;

  Vector3 heading_;
  Vector3 smoothed_;
  Vector3 lastPivot_;
  float rise_ = 0;
  float slope_ = 0;      // degrees, the slope the view sits back along (nose up positive)
  float shortfall_ = 0;  // how far the view is held in front of its place by solid shapes
  bool snap_ = true;
  bool followed_ = false;  // lastPivot_ holds the vehicle's place of the last frame
};
