#include "run/cameras/look_at_vehicle.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

void LookAtVehicle::Start() { kerrowCamera = VehicleCamera::FindFirst(); }

// Without the vehicle camera it keeps searching and aims at nothing; a vehicle taken from the
// camera is aimed at from the next frame on.
void LookAtVehicle::LateUpdate() {
  if (!kerrowCamera) {
    kerrowCamera = VehicleCamera::FindFirst();
    return;
  }
  if (currentCar) {
    targetPosition = currentCar->transform.position();
    transform().LookAt(targetPosition);
  } else if (kerrowCamera->playerCar) {
    currentCar = kerrowCamera->playerCar->gameObject;
  }
}

namespace {

template <class Camera> void RegisterLookAt(const char* name) {
  Registry::Class<Camera>(name)
      .Field("currentCar", static_cast<Ref<GameObject> Camera::*>(&LookAtVehicle::currentCar))
      .Field("targetPosition", static_cast<Vector3 Camera::*>(&LookAtVehicle::targetPosition));
}

}  // namespace

static const bool registered = [] {
  RegisterLookAt<SKR_EngineCamera>("SKR_EngineCamera");
  RegisterLookAt<Kerrow_WheelCamera>("Kerrow_WheelCamera");
  return true;
}();
