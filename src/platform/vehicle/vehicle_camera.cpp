#include "platform/vehicle/vehicle_camera.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/vehicle/vehicle_controller.h"

void VehicleCamera::SetTarget(VehicleController* vehicle) {
  playerCar = vehicle;
  heading_ = Vector3::zero();
  snap_ = true;
  rise_ = 0;
  LateUpdate();  // the first frame already looks at the new vehicle
}

void VehicleCamera::ChangeCamera(VehicleCameraMode mode) { cameraMode = mode; }

void VehicleCamera::LateUpdate() {
  VehicleController* car = playerCar.get();
  Camera* cam = gameObject->GetComponent<Camera>();
  if (cam) cam->speedLines = 0;  // the chase view alone shows the speed streaks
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
  float share = Mathf::Clamp01(std::fabs(car->speed()) / std::max(1.0f, car->maxSpeed));
  bool flying = car->groundedWheels() == 0 && car->canControl();
  rise_ = Mathf::MoveTowards(rise_, flying ? 1.0f : 0.0f, Time::deltaTime * (flying ? 0.8f : 1.5f));
  float up = height + flightRise * rise_, back = distance + flightRise * 0.6f * rise_;
  Vector3 wanted = pivot - heading_ * back + Vector3::up() * up;

  // Keep out of solid shapes: if the ramp stands between the car and the view, come in front of it.
  Vector3 eye = pivot + Vector3::up() * 1.2f;
  Vector3 toView = wanted - eye;
  float reach = toView.magnitude();
  RaycastHit hit;
  if (reach > 0.1f && Physics::Raycast(eye, toView / reach, hit, reach) && hit.gameObject() != car->gameObject)
    wanted = eye + toView / reach * std::max(0.5f, hit.distance - 0.4f);

  float k = snap_ ? 1.0f : 1.0f - std::exp(-10.0f * Time::deltaTime);
  smoothed_ = snap_ ? wanted : Vector3::Lerp(smoothed_, wanted, k);
  snap_ = false;
  self.SetPosition(smoothed_);
  Vector3 ahead = flat * (std::fabs(car->speed()) * lookAhead);
  self.LookAt(pivot + Vector3::up() * (1.0f - rise_ * 1.5f) + ahead);
  if (cam) {
    cam->fieldOfView = baseFieldOfView + speedFieldOfView * share * share;
    cam->speedLines = SpeedLineStrength(share);
  }
}

float VehicleCamera::SpeedLineStrength(float speedShare) const {
  float room = std::max(0.01f, 1.0f - speedLinesFrom);
  return Mathf::Clamp01((speedShare - speedLinesFrom) / room);
}

VehicleCamera* VehicleCamera::FindFirst() {
  VehicleCamera* found = nullptr;
  Engine::Get().ForEachObject([&](GameObject& g) {
    if (!found && !g.IsBeingDestroyed())
      if (auto* c = g.GetComponent<VehicleCamera>()) found = c;
  });
  return found;
}
