#pragma once
// The views the player cycles through while driving (C, or Y on a pad): the chase view and the
// wheel view of the vehicle camera, the hood view (riding over the bonnet, keeping its heading)
// and the side view (a camera beside the road that the vehicle passes, turning to follow it).
// The choice is kept between runs. A camera zone that switches the vehicle camera takes over
// for as long as it holds the switch; the chosen view comes back after it.
#include "platform/core/component.h"
#include "platform/core/object.h"

class Camera;
class GameObject;
class VehicleCamera;
class stopChildRotation;
class stopHoodCamRotation;

enum class RunView { Chase = 0, Hood = 1, Wheel = 2, Side = 3 };

class RunViews : public Component {
 public:
  static inline Ref<RunViews> inst;
  static constexpr int kViewCount = 4;
  static constexpr const char* kPrefKey = "RunView";  // the kept choice, 0 to 3
  static const char* Name(RunView view);               // "chase", "hood", "wheel", "side"

  Ref<VehicleCamera> vehicleCamera;
  Ref<Camera> hoodCamera, sideCamera;
  Ref<stopHoodCamRotation> hood;
  Ref<stopChildRotation> side;
  RunView view = RunView::Chase;

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

  void NextView();
  void SetView(RunView chosen);
  // Whether a camera zone holds the vehicle camera now, over the chosen view.
  bool zoneHolds() const { return zoneHolds_; }

 private:
  void Apply();
  bool Driving() const;

  int modeSet_ = -1;       // the vehicle camera mode this asked for last (none yet)
  bool zoneHolds_ = false;
  bool hoodAimed_ = false;  // the hood view took the heading of the vehicle it rides
};
