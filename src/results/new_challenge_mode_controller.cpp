/*
 * Runs a side offer during a run. Contact by an object tagged "Player" raises the invitation and
 * freezes the vehicle, and ButtonActions undoes that for either answer, swapping the ramps only
 * when the offer is taken. The answer is kept in the "isnewchallengeshown" preference, which Start
 * puts back to 0.
 */
#include "results/new_challenge_mode_controller.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/storage/prefs.h"

namespace {

// Unset references are skipped, so a scene without one of these objects still works.
void Show(const Ref<GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}

// Our vehicles read the keys whether or not the on-screen controls show, so while the invitation
// is up the vehicle itself is held where it is, out of the player's hands.
void HoldVehicle(bool hold) {
  VehicleCamera* cam = VehicleCamera::FindFirst();
  VehicleController* vehicle = cam ? cam->playerCar.get() : nullptr;
  if (!vehicle) return;
  // Taking control away alone would let the vehicle roll on with the speed it has, so its position
  // is frozen too. Releasing sets the constraints to None, which also drops constraints set
  // elsewhere.
  vehicle->SetCanControl(!hold);
  if (Rigidbody* rb = vehicle->GetComponent<Rigidbody>())
    rb->constraints = hold ? RigidbodyConstraints::FreezePosition : RigidbodyConstraints::None;
}

}  // namespace

void NewChallengeModeController::Start() {
  // The key is reset only where it exists, so a player who never answered keeps no entry at all.
  if (Prefs::HasKey("isnewchallengeshown")) Prefs::SetInt("isnewchallengeshown", 0);
}

// Each step here has its reverse in both branches of ButtonActions. A step added here needs
// undoing in both, or one answer leaves the player stuck with it.
void NewChallengeModeController::OnTriggerEnter(Collider& other) {
  if (!other.gameObject || other.gameObject->tag != "Player") return;
  Show(challengeCanvas, true);
  Show(carControllers, false);
  HoldVehicle(true);
}

void NewChallengeModeController::ButtonActions(const std::string& clicked) {
  if (clicked == "PlayChallenge") {
    Show(challengeObj, false);
    Show(currentRamp, false);
    Show(currentRampControllers, false);
    // The new ramp is in place before the vehicle is released further down.
    Show(challengeModeRamp, true);
    Prefs::SetInt("isnewchallengeshown", 1);
    Show(challengeCanvas, false);
    Show(carControllers, true);
    HoldVehicle(false);
  }
  if (clicked == "CloseChallenge") {
    Show(challengeObj, false);
    Show(carControllers, true);
    HoldVehicle(false);
    Show(challengeCanvas, false);
    // Declining counts as answered too.
    Prefs::SetInt("isnewchallengeshown", 1);
  }
}

static const bool registered = [] {
  Registry::Class<NewChallengeModeController>("NewChallengeModeController")
      .Field("challengeObj", &NewChallengeModeController::challengeObj)
      .Field("challengeCanvas", &NewChallengeModeController::challengeCanvas)
      .Field("currentRamp", &NewChallengeModeController::currentRamp)
      .Field("challengeModeRamp", &NewChallengeModeController::challengeModeRamp)
      .Field("carControllers", &NewChallengeModeController::carControllers)
      .Op("ButtonActions", &NewChallengeModeController::ButtonActions);
  return true;
}();
