/*
 * Drives the ramp page and the vehicle-class page that follows it. currentRampCount is the shared
 * state: paging changes it, Update draws the title and arrows from it, and AssingVideo refreshes
 * the picture, the lock and the records. Choices reach the run through Prefs, which are written
 * before the level load is requested. Record answers and downloads arrive later through callbacks,
 * so these carry their own ramp number and check that the page still exists.
 */
#include "front_end/select_ramp.h"

#include <algorithm>
#include <cstdio>


#include "front_end/language/language_handler.h"
#include "front_end/new_loadmanager.h"
#include "front_end/screen_kit.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/replay/replay_file.h"
#include "platform/core/scene_manager.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/storage/prefs.h"
#include "platform/ui/text.h"
#include "platform/ui/toast.h"
#include "services/ads/reward_screens.h"
#include "services/plugin_manager.h"
#include "services/records_handler.h"
#include "replay/ghosts.h"
#include "replay/run_replays.h"

using ScreenKit::Show;

namespace {


// Hides the whole list before showing one element, so at most one stays visible. An index outside
// the list, such as the -1 from MakerandomTextFalse, leaves them all hidden.
void ShowOnly(const std::vector<Ref<GameObject>>& all, int index) {
  for (auto& o : all) Show(o, false);
  if (index >= 0 && index < static_cast<int>(all.size())) Show(all[index], true);
}

void CoinsVideo() {
  if (auto* pm = PluginManager::Instance.get()) pm->ShowRewardedVideoAd(RewardType_Velmora::Coins);
}

// Shared by the class buttons and the play-once reward; it does nothing while no load manager
// exists.
void LoadRun() {
  if (newLoadmanager::inst) newLoadmanager::inst->LoadLevel();
}

// Two decimals, rounded: 41.256 becomes "41.26".
std::string Seconds(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", t);
  return buf;
}

// The time of the ramp's kept best run, when it holds a clear, measured as records are.
std::optional<double> KeptBest(int ramp) {
  ReplayRecording best;
  std::string error;
  // The load is tested first, so the outcome is read from a recording that did load. A missing
  // file, a failed run or a time of zero or less all come back as no best time, which the page
  // shows as "--".
  if (!ReplayFile::Load(RunReplays::BestPath(ramp), best, error) || best.info["outcome"] != "cleared") return std::nullopt;
  double t = Ghosts::TimeOf(best);
  return t > 0 ? std::optional<double>(t) : std::nullopt;
}


}  // namespace

void SelectRamp::Start() {
  if (auto* pm = PluginManager::Instance.get()) pm->RequestRewardedVideoAd();
  // Clears the play-once mark that TempLevelReward sets, so an earlier play-once run does not
  // carry over into a normal choice.
  Prefs::SetInt("isPlayingTempLevel", 0);
  if (!Prefs::HasKey("TotalRampsUnlocked")) Prefs::SetInt("TotalRampsUnlocked", 1);
  if (!Prefs::HasKey("SelectedRamp")) Prefs::SetInt("SelectedRamp", 1);
  if (!Prefs::HasKey("shownpopup")) Prefs::SetInt("shownpopup", 0);
  // A damaged count still opens on a ramp that exists.
  currentRampCount = std::clamp(static_cast<int>(Prefs::GetInt("TotalRampsUnlocked")), 1, kRamps);
  AssingVideo();
}

// Cash and title are read again each frame, so a reward or a page turn shows without any explicit
// refresh. The arrows disappear at ramps 1 and 18, the two ends where TurnPage stops.
void SelectRamp::Update() {
  Show(prevBtn, currentRampCount != 1);
  Show(nextBtn, currentRampCount != kRamps);
  if (TotalCash) TotalCash->text = std::to_string(Prefs::GetInt("VudozUdopAvailCash"));
  if (rampTitle) rampTitle->text = LanguageHandler::Translate("RAMP " + std::to_string(currentRampCount));
}

// Buttons arrive here by name. The names are distinct, so at most one of these tests matches, and
// an unknown name does nothing.
void SelectRamp::ButtonActions(const std::string& clickedButton) {
  if (clickedButton == "TempLevel") {
    Show(lockedPopup, false);
    // With no video ready the services layer says so ("No Ads please try later...").
    if (auto* pm = PluginManager::Instance.get()) pm->ShowRewardedVideoAd(RewardType_Velmora::TempLevel);
    else Toast::Show(LanguageHandler::Translate("No video is ready"));
  }
  if (clickedButton == "LockedOk") Show(lockedPopup, false);
  if (clickedButton == "Back") SceneManager::LoadScene("CharSelection");
  if (clickedButton == "Select") SelectShownRamp();
  if (clickedButton == "RaceRecord") RaceWorldRecord();
  if (clickedButton == "FreeCoins") {
    CoinsVideo();
    GameAnalytics::NewDesignEvent("SelectRamp:freecash");
  }
  if (clickedButton == "Next") TurnPage(+1);
  if (clickedButton == "Prev") TurnPage(-1);
}

// Reached from the Select button and from a finished record download. The ramp is open when its
// number is at most the unlocked count: with 5 unlocked, ramp 5 is stored as selected and ramp 6
// brings up the popup.
void SelectRamp::SelectShownRamp() {
  // A locked ramp says why it cannot be played, and offers to play it once for a video.
  if (Prefs::GetInt("TotalRampsUnlocked") < currentRampCount) {
    ShowLockedPopup();
    return;
  }
  Prefs::SetInt("isPlayingTempLevel", 0);
  Prefs::SetInt("SelectedRamp", currentRampCount);
  // Swaps the two pages within the same scene; Back on the vehicle-class page swaps them the other
  // way.
  Show(selectRampObj, false);
  Show(vehicleObj, true);
}

void SelectRamp::RaceWorldRecord() {
  auto known = worldRecords_.find(currentRampCount);
  // A press is ignored while a download is running, before the server has answered for this ramp,
  // or when the answer held no record. The map entry and the optional inside it are separate
  // cases, so both are tested before the player's name is read.
  if (downloading_ || known == worldRecords_.end() || !known->second) return;
  if (Prefs::GetInt("TotalRampsUnlocked") < currentRampCount) return;
  downloading_ = true;
  // The callback may run after the page is gone. The Ref lets it find that out, and the copied
  // ramp number stays that of the request even if the player turns the page.
  Ref<SelectRamp> self(this);
  int ramp = currentRampCount;
  RecordsHandler::DownloadRecord(ramp, known->second->player, [self, ramp](const std::string& path) {
    if (!self) return;
    // Cleared ahead of the early returns below, so a failed download or an unusable recording does
    // not block the next attempt.
    self->downloading_ = false;
    if (path.empty()) {
      Toast::Show(LanguageHandler::Translate("The record could not be downloaded"));
      return;
    }
    // The downloaded record becomes the ghost of the next run on its ramp.
    if (!Ghosts::RaceFile(path)) {
      Toast::Show(LanguageHandler::Translate("This record cannot be raced"));
      return;
    }
    // The page may have turned meanwhile: the record's own ramp is the one raced.
    if (self->currentRampCount == ramp) self->SelectShownRamp();
  });
}

void SelectRamp::ShowRecords() {
  int ramp = currentRampCount;
  // The recording is read once per ramp and the result is kept, including an empty one, so paging
  // back and forth does not load the file again.
  if (!best_.count(ramp)) best_[ramp] = KeptBest(ramp);
  RefreshRecordTexts();
  if (asked_[ramp]) return;
  // Set before the request goes out: returning to the ramp while the answer is pending sends no
  // second request, and a failed answer can reset the mark afterwards without being overwritten
  // here.
  asked_[ramp] = true;
  Ref<SelectRamp> self(this);
  RecordsHandler::WorldRecord(ramp, [self, ramp](bool found, const RecordsHandler::Record& record) {
    if (!self) return;
    if (found) self->worldRecords_[ramp] = WorldRecordRow{record.player, record.time};
    else self->worldRecords_[ramp] = std::nullopt;
    // Offline or unanswered, the page asks again the next time the ramp is shown.
    if (!found) self->asked_[ramp] = false;
    // An answer for a ramp that is no longer showing is only stored; its texts are drawn from the
    // map when the player returns to it.
    if (self->currentRampCount == ramp) self->RefreshRecordTexts();
  });
}

// Draws from the two maps without asking the server. ShowRecords fills best_ for the ramp before
// it calls this, so the lookup finds a real result rather than inserting an empty one.
void SelectRamp::RefreshRecordTexts() {
  int ramp = currentRampCount;
  const std::optional<double>& best = best_[ramp];
  if (bestTime) bestTime->text = LanguageHandler::Translate(best ? "YOUR BEST " + Seconds(*best) + " s" : "YOUR BEST --");
  auto known = worldRecords_.find(ramp);
  // Null both when no answer has come and when the answer held no record. The pointer refers into
  // worldRecords_, so it must not be kept beyond this call.
  const WorldRecordRow* record = known != worldRecords_.end() && known->second ? &*known->second : nullptr;
  if (worldRecord)
    worldRecord->text = LanguageHandler::Translate(record ? "WORLD RECORD " + Seconds(record->time) + " s" : "WORLD RECORD --");
  if (recordHolder) recordHolder->text = record ? record->player : "";
  // Needs a record and an open ramp: with 3 ramps unlocked, a record on ramp 4 is shown but its
  // race button is hidden. RaceWorldRecord repeats the lock test itself.
  Show(raceRecordBtn, record && Prefs::GetInt("TotalRampsUnlocked") >= ramp);
}

void SelectRamp::ShowLockedPopup() {
  if (lockedText)
    lockedText->text = LanguageHandler::Translate("Clear ramp " + std::to_string(currentRampCount - 1) +
                                                  " to unlock ramp " + std::to_string(currentRampCount) +
                                                  ",\nor play it once for a video.");
  Show(lockedPopup, true);
}

// The count changes at once, while the picture, lock and records follow 0.1 seconds later.
// AssingVideo reads the count when it runs, so two quick presses from ramp 4 end with the picture
// of ramp 6. A step past either end leaves the number as it is.
void SelectRamp::TurnPage(int step) {
  if (_audioSource) _audioSource->PlayOneShot(transitionSound);
  Invoke("MakerandomTextTrue", 0.2f);
  if (step > 0 && currentRampCount < kRamps) ++currentRampCount;
  if (step < 0 && currentRampCount > 1) --currentRampCount;
  Invoke("AssingVideo", 0.1f);
  Invoke("MakerandomTextFalse", 0.1f);
}

void SelectRamp::PopUpok() {
  Show(popup, false);
  Prefs::SetInt("shownpopup", 1);
}

// Starts a locked ramp without touching TotalRampsUnlocked, so the ramp stays locked afterwards.
// The vehicle-class page is skipped, which is why class 1 is stored here. The values are written
// before LoadRun so that they are in place when the run loads.
void SelectRamp::TempLevelReward() {
  Prefs::SetInt("isPlayingTempLevel", 1);
  Prefs::SetInt("SelectedRamp", currentRampCount);
  GameAnalytics::NewDesignEvent("SelectRamp:TempLevel");
  Prefs::SetInt("VehicleClassSelected", 1);
  LoadRun();
  Show(loadingObj, true);
}

void SelectRamp::MakerandomTextTrue() {
  if (randomtexts.empty()) return;
  ShowOnly(randomtexts, Random::Range(0, static_cast<int>(randomtexts.size())));
}

void SelectRamp::MakerandomTextFalse() { ShowOnly(randomtexts, -1); }

// Ramps count from 1 and the pictures from 0, so ramp 7 shows element 6. The lock picture and the
// play-once offer appear together.
void SelectRamp::AssingVideo() {
  ShowOnly(allLevelsImages, currentRampCount - 1);
  bool locked = Prefs::GetInt("TotalRampsUnlocked") < currentRampCount;
  Show(lockimg, locked);
  Show(tempUnlock, locked);
  ShowRecords();
}

// Tries the names "Class1" to "Class3"; "Class2" stores 2 under both keys and then loads the run.
// Back and FreeCoins match none of them and are handled after the loop.
void VehicleClass::ButtonActions(const std::string& clickedButton) {
  for (int n = 1; n <= 3; ++n) {
    std::string name = "Class" + std::to_string(n);
    if (clickedButton != name) continue;
    Prefs::SetInt("VehicleClassSelected", n);
    Prefs::SetInt("CharToInstPos", n);
    LoadRun();
    Show(loadingObj, true);
    GameAnalytics::NewDesignEvent("VehicleClass:" + name);
  }
  if (clickedButton == "Back") {
    Show(vehicleObj, false);
    Show(selectRampObj, true);
  }
  if (clickedButton == "FreeCoins") CoinsVideo();
}

// A watched play-once video starts the locked ramp from the page it was asked on.
static const bool rewards = RewardScreens::Register(RewardType_Velmora::TempLevel, SelectRamp::inst, &SelectRamp::TempLevelReward);

// The methods that TurnPage invokes by name are registered as operations under those same names; a
// rename has to change both places.
static const bool registered = [] {
  Registry::Class<SelectRamp>("SelectRamp")
      .Static("inst", &SelectRamp::inst)
      .Field("currentRampCount", &SelectRamp::currentRampCount)
      .Field("prevBtn", &SelectRamp::prevBtn)
      .Field("nextBtn", &SelectRamp::nextBtn)
      .Field("lockimg", &SelectRamp::lockimg)
      .Field("tempUnlock", &SelectRamp::tempUnlock)
      .Field("popup", &SelectRamp::popup)
      .Field("selectRampObj", &SelectRamp::selectRampObj)
      .Field("vehicleObj", &SelectRamp::vehicleObj)
      .Field("loadingObj", &SelectRamp::loadingObj)
      .Field("transitionSound", &SelectRamp::transitionSound)
      .Field("bestTime", &SelectRamp::bestTime)
      .Field("worldRecord", &SelectRamp::worldRecord)
      .Field("raceRecordBtn", &SelectRamp::raceRecordBtn)
      .Op("ShowRecords", &SelectRamp::ShowRecords)
      .Op("ButtonActions", &SelectRamp::ButtonActions)
      .Op("PopUpok", &SelectRamp::PopUpok)
      .Op("TempLevelReward", &SelectRamp::TempLevelReward)
      .Op("MakerandomTextTrue", &SelectRamp::MakerandomTextTrue)
      .Op("MakerandomTextFalse", &SelectRamp::MakerandomTextFalse)
      .Op("AssingVideo", &SelectRamp::AssingVideo);
  Registry::Class<VehicleClass>("VehicleClass").Op("ButtonActions", &VehicleClass::ButtonActions);
  return true;
}();
