/*
 * Holds the shared steps for putting a results page over a run: bringing it to the front, closing
 * the pause, taking control from the vehicle and starting the entrance tweens.
 */
#include "results/results_page.h"

#include "platform/tween/tween.h"
#include "platform/ui/ui_layout.h"
#include "platform/vehicle/vehicle_controller.h"
#include "results/level_complete.h"
#include "run/kerrow_enter_exit_car.h"

namespace ResultsPage {

// Activation alone would leave the page at its old depth, possibly under a page opened later,
// hence the move to the front.
void Open(const Ref<GameObject>& page) {
  if (!page) return;
  page->SetActive(true);
  UiLayout::BringToFront(*page);
}

void ClosePauseOfRun() {
  if (LevelComplete::obj) LevelComplete::obj->ClosePause();
}

void QuietRunVehicle() {
  // Both links can be empty, for instance with no car present, and then there is nothing to quiet.
  Kerrow_EnterExitCar* car = Kerrow_EnterExitCar::obj.get();
  if (car && car->carController) car->carController->SetCanControl(false);
}

void GrowIn(const Ref<GameObject>& obj, float delay) {
  Tween::ScaleFrom(obj, {{"x", 0}, {"y", 0}, {"time", 0.5}, {"easeType", "easeInOutBounce"}, {"delay", delay}});
}

void RiseAndPop(const Ref<GameObject>& button, float fromY, float delay) {
  Tween::MoveFrom(button, {{"y", fromY}, {"time", 0.5}, {"easeType", "easeOutBack"}, {"delay", delay}});
  Tween::ScaleFrom(button, {{"x", 0}, {"y", 0}, {"time", 0.2}, {"easeType", "easeOutBounce"}});
}

}  // namespace ResultsPage
