#include "platform/vehicle/vehicle_camera.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/vehicle/vehicle_controller.h"

void VehicleCamera::SetTarget(VehicleController* vehicle) {
  playerCar = vehicle;
  heading_ = Vector3::zero();
  LateUpdate();  // the first frame already looks at the new vehicle
}

void VehicleCamera::ChangeCamera(VehicleCameraMode mode) { cameraMode = mode; }

void VehicleCamera::LateUpdate() {
  VehicleController* car = playerCar.get();
  if (!car || !car->gameObject) return;
  Transform& target = car->gameObject->transform;
  Transform& self = transform();
  Vector3 forward = target.forward();
  if (cameraMode == VehicleCameraMode::Wheel) {
    self.SetPosition(target.TransformPoint({-1.1f, 0.3f, 1.0f}));
    self.SetRotation(target.rotation());
    return;
  }
  Vector3 flat = Vector3(forward.x, 0, forward.z).normalized();
  if (flat == Vector3::zero()) flat = heading_ == Vector3::zero() ? Vector3::forward() : heading_;
  if (heading_ == Vector3::zero()) heading_ = flat;
  float t = 1.0f - std::exp(-followRate * Time::deltaTime);
  heading_ = Vector3::Lerp(heading_, flat, t).normalized();
  if (heading_ == Vector3::zero()) heading_ = flat;
  Vector3 pivot = target.position();
  self.SetPosition(pivot - heading_ * distance + Vector3::up() * height);
  self.LookAt(pivot + Vector3::up() * 1.0f);
}

VehicleCamera* VehicleCamera::FindFirst() {
  VehicleCamera* found = nullptr;
  Engine::Get().ForEachObject([&](GameObject& g) {
    if (!found && !g.IsBeingDestroyed())
      if (auto* c = g.GetComponent<VehicleCamera>()) found = c;
  });
  return found;
}
