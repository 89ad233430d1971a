/*
 * Runs a timed pickup challenge from invitation to reward by switching groups of objects on and
 * off. Entering the trigger hides the run and shows the invitation; button names then reach
 * ButtonActions, which opens the challenge area or restores the run through BackToRun. Update
 * compares the pickup count with the target and raises the completion screen once. The three
 * ischallenge flags choose the screens and the analytics events, so they have to be set before the
 * player arrives.
 */
#include "results/challenge_mode_controller.h"

#include "game_state/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/storage/prefs.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "services/plugin_manager.h"

namespace {

// An empty reference is skipped, so a zone may carry the screens of a single variant and leave the
// other slots unset.
void Show(const Ref<GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}

}  // namespace

void ChallengeModeController::Start() {
  inst = this;
  temp = true;
  // Update stores 1 here on completion; clearing it keeps an earlier result from counting for this
  // scene.
  Prefs::SetInt("ischallengedone", 0);
}

// The moment and the variant are joined without a separator: "Played" with ischallenge2 set sends
// "Challenge:PlayedChallenge2".
void ChallengeModeController::Event(const std::string& moment) {
  if (ischallenge1) GameAnalytics::NewDesignEvent("Challenge:" + moment + "Challenge1");
  if (ischallenge2) GameAnalytics::NewDesignEvent("Challenge:" + moment + "Challenge2");
  if (ischallenge3) GameAnalytics::NewDesignEvent("Challenge:" + moment + "Challenge3");
}

void ChallengeModeController::ShowVariant(const Ref<GameObject>& v1, const Ref<GameObject>& v2,
                                          const Ref<GameObject>& v3, bool on) {
  if (ischallenge1) Show(v1, on);
  if (ischallenge2) Show(v2, on);
  if (ischallenge3) Show(v3, on);
}

void ChallengeModeController::OnTriggerEnter(Collider& other) {
  Collider* own = GetComponent<Collider>();
  // The zone's own collider doubles as the used mark: it is switched off below, so the vehicle's
  // other colliders arriving later are turned away here.
  if ((own && !own->enabled()) || !other.gameObject || other.gameObject->tag != "Player") return;
  // The vehicle package's camera knows the driven vehicle; without one the zone stays armed.
  VehicleCamera* cam = VehicleCamera::FindFirst();
  VehicleController* vehicle = cam ? cam->playerCar.get() : nullptr;
  if (!vehicle) return;
  // Kept before anything is hidden, because BackToRun needs both objects to bring the vehicle and
  // its camera back.
  playerObj = vehicle->gameObject;
  cameraObj = cam->gameObject;

  ShowVariant(uiObjForChallenge, uiObjForChallenge2, uiObjForChallenge3, true);
  Show(tempcam, true);
  Show(gamePlay, false);
  Show(playerObj, false);
  Show(cameraObj, false);
  Show(challengeEffect, false);
  // Once per scene load.
  if (own) own->SetEnabled(false);
  // Just the marker's renderer and the collider go off. The zone object stays active, so Update
  // can go on counting pickups.
  if (MeshRenderer* look = GetComponent<MeshRenderer>()) look->SetEnabled(false);
  Event("Shown");
}

void ChallengeModeController::ButtonActions(const std::string& clicked) {
  if (clicked == "PlayChallenge") {
    Show(tempcam, false);
    Show(gamePlay, false);
    Show(challengeMode, true);
    Show(challengeModeTheme, true);
    ShowVariant(uiObjForChallenge, uiObjForChallenge2, uiObjForChallenge3, false);
    ShowVariant(uiObjForGamePlay, uiObjForGamePlay2, uiObjForGamePlay3, true);
    Event("Played");
  }
  // Serves a declined invitation as well as giving up after the time has run out. No cash is paid,
  // and the zone's collider stays off.
  if (clicked == "CloseChallenge") {
    BackToRun();
    Event("Closed");
  }
  if (clicked == "ChallengeDone") {
    BackToRun();
    // The reward is tied to this button; reaching the target in Update shows the screen but adds
    // no cash.
    GameManager::AddCash(500);
    if (PluginManager::Instance) PluginManager::Instance->RequestInterstitial();
    Event("Completed");
  }
}

// Hides all four kinds of screen, so it works from the invitation, the time-up popup and the
// completion popup alike. Before a trigger entry playerObj and cameraObj are empty unless set from
// outside, and Show skips them.
void ChallengeModeController::BackToRun() {
  Show(gamePlay, true);
  Show(challengeMode, false);
  Show(challengeModeTheme, false);
  Show(playerObj, true);
  Show(cameraObj, true);
  Show(tempcam, false);
  ShowVariant(uiObjForChallenge, uiObjForChallenge2, uiObjForChallenge3, false);
  ShowVariant(uiObjForGamePlay, uiObjForGamePlay2, uiObjForGamePlay3, false);
  ShowVariant(uiObjForComplete, uiObjForComplete2, uiObjForComplete3, false);
  ShowVariant(uiObjForFail, uiObjForFail2, uiObjForFail3, false);
}

void ChallengeModeController::Update() {
  // The comparison is >= so that overshooting still completes: with a target of 5, counts of 5 and
  // 6 both pass. A target of 0 is met in the first update.
  if (totalcollected >= target && temp) {
    ShowVariant(uiObjForComplete, uiObjForComplete2, uiObjForComplete3, true);
    Show(challengecontrols, false);
    Prefs::SetInt("ischallengedone", 1);
    // Without this latch the screen, the stored flag and the ad request would repeat on every
    // update.
    temp = false;
    if (PluginManager::Instance) PluginManager::Instance->ShowLevelFailedInterstitialAd();
  }
  if (targettrext) targettrext->text = std::to_string(totalcollected) + "/" + std::to_string(target);
}

// Initialising this constant runs the lambda, so the class registers itself with no call from
// elsewhere.
static const bool registered = [] {
  Registry::Class<ChallengeModeController>("ChallengeModeController")
      .Static("inst", &ChallengeModeController::inst)
      .Field("ischallenge1", &ChallengeModeController::ischallenge1)
      .Field("ischallenge2", &ChallengeModeController::ischallenge2)
      .Field("ischallenge3", &ChallengeModeController::ischallenge3)
      .Field("target", &ChallengeModeController::target)
      .Field("totalcollected", &ChallengeModeController::totalcollected)
      .Field("temp", &ChallengeModeController::temp)
      .Field("gamePlay", &ChallengeModeController::gamePlay)
      .Field("challengeMode", &ChallengeModeController::challengeMode)
      .Field("tempcam", &ChallengeModeController::tempcam)
      .Field("playerObj", &ChallengeModeController::playerObj)
      .Field("cameraObj", &ChallengeModeController::cameraObj)
      .Op("ButtonActions", &ChallengeModeController::ButtonActions);
  return true;
}();
