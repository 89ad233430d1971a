/*
 * Runs the page shown after a failed run: ShowLF pays the consolation, silences the run, opens the
 * page and starts its entrance moves, and ButtonActions then turns a pressed button's name into a
 * scene load, a video or a share. Update reads the balance back from the stored prefs, so cash
 * paid elsewhere shows up by itself. doubleRewardPaid_ ties the double-reward video to one opening
 * of the page: ShowLF clears it and TakeDoubleReward spends it.
 */
#include "results/new_lf_manager.h"

#include "game_state/game_manager.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "results/new_lc_manager.h"
#include "results/results_links.h"
#include "results/results_page.h"
#include "services/plugin_manager.h"

using ResultsPage::GrowIn;
using ResultsPage::RiseAndPop;
using ResultsPage::Show;

void NewLfManager::Awake() { inst = this; }

void NewLfManager::Update() {
  if (totalCash) totalCash->text = std::to_string(Prefs::GetInt("VudozUdopAvailCash"));
}

// Call this once per failed run, because each call pays the 500 again and makes a new double
// reward available.
void NewLfManager::ShowLF() {
  // The consolation is paid before any choice, also when the page follows a declined skip offer.
  GameManager::AddCash(500);
  // Show skips null references, so the page still opens in a scene that has none of these objects.
  for (auto& sound : allBgSounds) Show(sound, false);
  Show(completeSound, true);
  Show(controlsCanvas, false);
  Show(characterControls, false);
  Show(lastCamera, true);
  doubleRewardPaid_ = false;
  ResultsPage::ClosePauseOfRun();
  ResultsPage::QuietRunVehicle();
  ResultsPage::Open(lfObj);
  LcAnims();
  // A player still on the first ramp is spared the ad.
  PluginManager* pm = PluginManager::Instance.get();
  // With no stored count the default of 1 means no ad; a player with 2 or more unlocked ramps gets
  // one.
  if (pm && Prefs::GetInt("TotalRampsUnlocked", 1) >= 2) pm->ShowLevelFailedInterstitialAd();
  GameAnalytics::NewProgressionEvent(GAProgressionStatus::Fail,
                                     "Ramp" + std::to_string(Prefs::GetInt("SelectedRamp", 1)));
  // Gravity is global to the physics, so a value changed during the run would otherwise stay in
  // force behind this page.
  Physics::gravity = {0, -9.81f, 0};
}

// Checks and marks in one step, so a caller that gets true must pay: the next call returns false
// until ShowLF runs again. A call while the page is hidden leaves the reward unspent.
bool NewLfManager::TakeDoubleReward() {
  if (!lfObj || !lfObj->activeInHierarchy() || doubleRewardPaid_) return false;
  doubleRewardPaid_ = true;
  return true;
}

void NewLfManager::LcAnims() {
  // The delays stagger half-second moves: the panel arrives from 0.3 to 0.8 s, the free-cash
  // button from 0.7 to 1.2 s, share and play from 1.3 to 1.8 s, and the back button last, from 1.7
  // to 2.2 s.
  GrowIn(lfBg, 0.3f);
  GrowIn(freeCash, 0.7f);
  RiseAndPop(shareBtn, -100, 1.3f);
  RiseAndPop(PlayBtn, -100, 1.3f);
  RiseAndPop(backBtn, 1000, 1.7f);
}

// The names are those given to the buttons when the page is built; a name without a branch here
// does nothing.
void NewLfManager::ButtonActions(const std::string& clickedButton) {
  // "Play" and "ChangeVehicle" both reload the run; "SelectedRamp" is left alone, so it is the
  // same ramp again.
  if (clickedButton == "Play") {
    SceneManager::LoadScene("GamePlay");
    GameAnalytics::NewDesignEvent("LF:Play");
  } else if (clickedButton == "ChangeVehicle") {
    SceneManager::LoadScene("GamePlay");
    GameAnalytics::NewDesignEvent("LF:ChangeRamp");
  } else if (clickedButton == "ChangeRamp") {
    SceneManager::LoadScene("SelectRamp");
    GameAnalytics::NewDesignEvent("LF:ChangeRamp");
  } else if (clickedButton == "Back") {
    SceneManager::LoadScene("CharSelection");
    GameAnalytics::NewDesignEvent("LF:Back");
  } else if (clickedButton == "FreeCash") {
    // The event counts the press, even when there is no plugin manager to show a video.
    if (auto* pm = PluginManager::Instance.get()) pm->ShowRewardedVideoAd(RewardType_Velmora::Coins);
    GameAnalytics::NewDesignEvent("LF:FreeCash");
  } else if (clickedButton == "DoubleCash") {
    // Paid by the level-complete screen's DoubleReward, from its reward table.
    if (auto* pm = PluginManager::Instance.get()) pm->ShowRewardedVideoAd(RewardType_Velmora::DoubleReward);
    GameAnalytics::NewDesignEvent("LF:DoubleCash");
  } else if (clickedButton == "Share") {
    // The failed page shares the game the same way as the level-complete page.
    ResultsLinks::OpenShareSheet(NewLcManager::subject, NewLcManager::body, "");
    GameAnalytics::NewDesignEvent("LF:ShareLF");
  }
}

// The initializer runs for its side effect, making fields and operations reachable by name;
// TakeDoubleReward is left out and can only be called from C++.
static const bool registered = [] {
  Registry::Class<NewLfManager>("NewLfManager")
      .Static("inst", &NewLfManager::inst)
      .Field("lfObj", &NewLfManager::lfObj)
      .Field("lfBg", &NewLfManager::lfBg)
      .Field("freeCash", &NewLfManager::freeCash)
      .Field("shareBtn", &NewLfManager::shareBtn)
      .Field("PlayBtn", &NewLfManager::PlayBtn)
      .Field("backBtn", &NewLfManager::backBtn)
      .Field("totalCash", &NewLfManager::totalCash)
      .Field("allBgSounds", &NewLfManager::allBgSounds)
      .Field("completeSound", &NewLfManager::completeSound)
      .Field("controlsCanvas", &NewLfManager::controlsCanvas)
      .Field("characterControls", &NewLfManager::characterControls)
      .Field("lastCamera", &NewLfManager::lastCamera)
      .Op("ShowLF", &NewLfManager::ShowLF)
      .Op("LcAnims", &NewLfManager::LcAnims)
      .Op("ButtonActions", &NewLfManager::ButtonActions);
  return true;
}();
