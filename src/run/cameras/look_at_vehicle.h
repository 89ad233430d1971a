#pragma once
// Cameras that stand where they are put and keep the driven vehicle in the middle of their view.
// Two names for the same behaviour, as the scenes use both.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class GameObject;
class VehicleCamera;

class LookAtVehicle : public Component {
 public:
  Ref<VehicleCamera> kerrowCamera;  // the vehicle camera, found
  Ref<GameObject> currentCar;       // the vehicle followed
  Vector3 targetPosition;

  void Start() override;
  void LateUpdate() override;
};

class SKR_EngineCamera : public LookAtVehicle {};
class Kerrow_WheelCamera : public LookAtVehicle {};
