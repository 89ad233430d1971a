#include "front_end/free_drive.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/kerrow_enter_exit_car.h"

void FreeDrive::Start() {
  if (!car) return;
  // No one gets in or out here: the run's enter/exit script would take the wheel away.
  for (auto* script : car->gameObject->GetComponents<Kerrow_EnterExitCar>()) GameObject::Destroy(script);
  car->SetCanControl(true);
  car->StartEngine();
}

void FreeDrive::LateUpdate() {
  if (car && !car->canControl()) car->SetCanControl(true);
}

void FreeDrive::BackToMenu() { SceneManager::LoadScene("Menu"); }

static const bool registered = [] {
  Registry::Class<FreeDrive>("FreeDrive").Op("BackToMenu", &FreeDrive::BackToMenu);
  return true;
}();
