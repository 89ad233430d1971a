#include "run/cameras/run_views.h"

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/storage/prefs.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/cameras/stop_child_rotation.h"
#include "run/cameras/stop_hood_cam_rotation.h"

namespace {
// The hood view's place on the vehicle: over the bonnet, ahead of the windscreen.
const Vector3 kHoodOffset = {0, 1.45f, 0.55f};
// The side view's camera stands this far ahead of the vehicle along its way when it is placed;
// once the vehicle is further than kSideReach from it, the next camera along the road takes over.
constexpr float kSideLead = 30;
constexpr float kSideReach = 70;
constexpr float kSideOffset = 12;  // beside the road, to the vehicle's right
// Drawn over the vehicle camera (depth 1) when they are on.
constexpr int kOverlayDepth = 2;
}  // namespace

const char* RunViews::Name(RunView view) {
  switch (view) {
    case RunView::Chase: return "chase";
    case RunView::Hood: return "hood";
    case RunView::Wheel: return "wheel";
    case RunView::Side: return "side";
  }
  return "chase";
}

void RunViews::Awake() {
  inst = this;
  int kept = Prefs::GetInt(kPrefKey, 0);
  if (kept < 0 || kept >= kViewCount) {
    Log::Warning("Kept run view " + std::to_string(kept) + " is not a view; the chase view it is");
    kept = 0;
  }
  view = static_cast<RunView>(kept);
}

void RunViews::Update() {
  if (Input::GetActionDown("View")) NextView();
}

void RunViews::NextView() { SetView(static_cast<RunView>((static_cast<int>(view) + 1) % kViewCount)); }

void RunViews::SetView(RunView chosen) {
  view = chosen;
  Prefs::SetInt(kPrefKey, static_cast<int>(view));
  hoodAimed_ = false;
  if (side) side->position = {};  // placed afresh beside the vehicle
  zoneHolds_ = false;
  Apply();
}

bool RunViews::Driving() const {
  return vehicleCamera && vehicleCamera->gameObject->activeInHierarchy() && vehicleCamera->playerCar;
}

void RunViews::Apply() {
  if (!vehicleCamera) return;
  VehicleCameraMode mode = view == RunView::Wheel ? VehicleCameraMode::Wheel : VehicleCameraMode::Chase;
  if (vehicleCamera->cameraMode != mode) vehicleCamera->ChangeCamera(mode);
  modeSet_ = static_cast<int>(mode);
}

void RunViews::LateUpdate() {
  if (!vehicleCamera) return;
  int mode = static_cast<int>(vehicleCamera->cameraMode);
  if (mode == modeSet_) {
    zoneHolds_ = false;
  } else {
    // Someone else switched the vehicle camera: a zone taking it (to the wheel view), or handing
    // it back (to the chase view), or a vehicle just entered. Back in the chase view, the chosen
    // view returns.
    if (vehicleCamera->cameraMode == VehicleCameraMode::Chase) {
      zoneHolds_ = false;
      Apply();
    } else {
      zoneHolds_ = true;
    }
  }

  bool driving = Driving();
  bool hoodOn = driving && !zoneHolds_ && view == RunView::Hood;
  bool sideOn = driving && !zoneHolds_ && view == RunView::Side;
  if (!driving) hoodAimed_ = false;
  if (hoodCamera) {
    hoodCamera->depth = kOverlayDepth;
    if (hoodCamera->enabled() != hoodOn) hoodCamera->SetEnabled(hoodOn);
  }
  if (sideCamera) {
    sideCamera->depth = kOverlayDepth;
    if (sideCamera->enabled() != sideOn) sideCamera->SetEnabled(sideOn);
  }
  if (!driving) return;

  Transform& car = vehicleCamera->playerCar->transform();
  if (hoodOn && hood) {
    // It rides with the vehicle; its heading is the vehicle's when the view was taken.
    if (!hoodAimed_) {
      Vector3 ahead = car.forward();
      ahead.y = 0;
      hood->rotation = Quaternion::LookRotation(ahead.sqrMagnitude() > 1e-6f ? ahead.normalized() : Vector3::forward()) *
                       Quaternion::Euler(8, 0, 0);
      hoodAimed_ = true;
    }
    hood->transform().SetPosition(car.position() + car.rotation() * kHoodOffset);
    hood->transform().SetRotation(hood->rotation);
  }
  if (sideOn && side) {
    Vector3 camera = side->position + Vector3(35, 2, 10);
    if (side->position == Vector3{} || (camera - car.position()).magnitude() > kSideReach) {
      Vector3 way = car.forward();
      way.y = 0;
      way = way.sqrMagnitude() > 1e-6f ? way.normalized() : Vector3::forward();
      Vector3 beside = Vector3::Cross(Vector3::up(), way).normalized();
      Vector3 stand = car.position() + way * kSideLead + beside * kSideOffset + Vector3(0, 2, 0);
      side->position = stand - Vector3(35, 2, 10);  // it stands at its anchor plus that offset
    }
  }
}

static const bool registered = [] {
  Registry::Class<RunViews>("RunViews")
      .Static("inst", &RunViews::inst)
      .Op("NextView", &RunViews::NextView);
  return true;
}();
