/*
 * Runs the pages after a cleared ramp, from the unlock to the choice of the next scene. ShowLC
 * stores the unlock and opens the level-clear popup; declining it or finishing its video leads to
 * ShowFinalLc, which pays the reward and opens the final page. Between those two calls
 * clearedCount_ holds the new ramp count, and the table lookups depend on it, so ShowFinalLc reads
 * the reward before it clears the count. Rewarded videos are only requested in ButtonActions;
 * their payouts arrive later through the methods registered at the end, which first check that the
 * page offering them is still open.
 */
#include "results/new_lc_manager.h"

#include <algorithm>
#include <cstdint>

#include "game_state/game_constants.h"
#include "front_end/language/language_handler.h"
#include "game_state/game_manager.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/storage/prefs.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "results/new_lf_manager.h"
#include "results/results_links.h"
#include "results/results_page.h"
#include "run/run_stats.h"
#include "services/ads/reward_screens.h"
#include "services/plugin_manager.h"

using ResultsPage::GrowIn;
using ResultsPage::RiseAndPop;
using ResultsPage::Show;

namespace {

// Both counts default to 1, so on a fresh store ramp 1 is unlocked and selected, and clearing it
// counts as clearing the newest ramp.
int StoredRampsUnlocked() { return Prefs::GetInt("TotalRampsUnlocked", 1); }
int SelectedRamp() { return Prefs::GetInt("SelectedRamp", 1); }

void Design(const std::string& eventId) { GameAnalytics::NewDesignEvent(eventId); }

// Checks the whole parent chain, so a page under a hidden parent counts as closed. The payout
// methods rely on this.
bool Showing(const Ref<GameObject>& obj) { return obj && obj->activeInHierarchy(); }

}  // namespace

std::vector<int> NewLcManager::DefaultCompleteCash() {
  // Later ramps are longer and harder, so each pays 50 more than the one before, from 200 for
  // the first page up to 1100; the level-clear video's 1500 stays the bigger payout throughout.
  std::vector<int> table(RewardCount);
  // Entry 0 is 200, entry 1 is 250 and entry 18 is 1100.
  for (int i = 0; i < RewardCount; ++i) table[i] = 200 + 50 * i;
  return table;
}

void NewLcManager::Awake() { inst = this; }

// The pending count wins while a cleared ramp is being settled. It can be one above the stored
// maximum: clearing ramp 18 gives 19 here while the store stays at 18, and that is how the last
// ramp reaches table entry 18.
int NewLcManager::Unlocked() const { return clearedCount_ > 0 ? clearedCount_ : StoredRampsUnlocked(); }

void NewLcManager::Update() {
  // Read again on each update, so a payout made anywhere shows up without telling this page.
  if (totalCash) totalCash->text = std::to_string(Prefs::GetInt("VudozUdopAvailCash"));
}

// An empty result means there is no such entry, which callers can tell apart from a reward of 0.
// The check covers negative indexes too, as with Unlocked() - 2 when only one ramp is unlocked.
std::optional<int> NewLcManager::CashAt(int index) const {
  if (index >= 0 && index < static_cast<int>(completeCash.size())) return completeCash[index];
  Log::Error("NewLcManager: completeCash has no entry " + std::to_string(index) + " (TotalRampsUnlocked " +
             std::to_string(Unlocked()) + "), nothing paid");
  return std::nullopt;
}

void NewLcManager::ShowLC() {
  // Replaying an older ramp unlocks nothing; the unlock comes before any choice, so leaving the
  // game on the popup keeps the new ramp.
  if (SelectedRamp() == StoredRampsUnlocked()) {
    clearedCount_ = StoredRampsUnlocked() + 1;
    // The store is capped at 18 while clearedCount_ keeps the uncapped number for the reward
    // lookup.
    Prefs::SetInt("TotalRampsUnlocked", std::min(clearedCount_, 18));
  }
  ResultsPage::ClosePauseOfRun();
  ResultsPage::QuietRunVehicle();
  Show(completeSound, true);
  Show(controlsCanvas, false);
  ResultsPage::Open(levelClearObj);
  Show(effetcsObj, true);
  if (levelClearCashText) {
    // Only announces the amount; ShowFinalLc pays it from the same index. With the default table,
    // clearing ramp 1 makes Unlocked() 2, so entry 1 promises 250.
    std::optional<int> reward = CashAt(Unlocked() - 1);
    levelClearCashText->text = std::to_string(reward.value_or(0));
  }
  Prefs::SetInt("isPlayingTempLevel", 0);
  for (auto& sound : allBgSounds) Show(sound, false);
}

void NewLcManager::ShowFinalLc() {
  // Closing the popup also shuts the way back in: the no-thanks button and the video payout both
  // refuse to act once it is hidden, so the reward cannot be paid twice through them.
  Show(levelClearObj, false);
  Show(effetcsObj, false);
  Show(controlsCanvas, false);

  std::optional<int> reward = CashAt(Unlocked() - 1);
  if (reward) GameManager::AddCash(*reward);

  // The completion reward is shown as its skill and damage shares (three splits, drawn at
  // random), and the total is everything this ramp paid: the figures add up to the cash.
  const int paid = reward.value_or(0);
  const int k = Random::Range(2, 5);
  const int skillTenths = k == 2 ? 3 : k == 3 ? 6 : 4;
  // The skill share is rounded down and the damage share is the remainder, so the two always add
  // up. For 250 paid and k = 2, skill is 75 and damage 175; for 255 they are 76 and 179.
  const int skill = paid * skillTenths / 10;
  if (skillText) skillText->text = std::to_string(skill);
  if (damageText) damageText->text = std::to_string(paid - skill);
  Show(videoBonusRow, videoBonusPaid_ > 0);
  if (videoBonusText) videoBonusText->text = std::to_string(videoBonusPaid_);
  if (totalText) totalText->text = std::to_string(paid + videoBonusPaid_);
  // Cleared once shown, so the bonus cannot turn up again in the total of a later page.
  videoBonusPaid_ = 0;
  if (runSummary && RunStats::inst) runSummary->text = LanguageHandler::Translate(RunStats::inst->Summary());

  // The page after ramp 2 may carry the free-character gift, so it never shows the level-end ad.
  const bool levelEndAd = Unlocked() >= 2 && PluginManager::Instance && SelectedRamp() != 2;
  if (Unlocked() >= 18) Prefs::SetInt("TotalRampsUnlocked", 18);
  clearedCount_ = 0;  // from here on the store's count holds

  // Each opening of the final page offers one double reward.
  doubleRewardPaid_ = false;
  ResultsPage::ClosePauseOfRun();
  ResultsPage::QuietRunVehicle();
  ResultsPage::Open(lcObj);
  LcAnims();
  // Asked for once the page's buttons are on their way, so the ad waits until they are there.
  if (levelEndAd) PluginManager::Instance->ShowInterstialAd();

  if (auto* pm = PluginManager::Instance.get()) {
    int cash = Prefs::GetInt("VudozUdopAvailCash");
    // Clamped before the cast, because a negative balance turned into an unsigned number would
    // become an enormous score. The balance was read after the payout, so the score includes this
    // reward.
    pm->PushScoreToLeaderboard(leaderboardId, static_cast<uint64_t>(std::max(cash, 0)));
  }
  // SelectedRamp still names the ramp just driven; it moves on only when the player leaves the
  // page.
  GameAnalytics::NewProgressionEvent(GAProgressionStatus::Complete, "Ramp" + std::to_string(SelectedRamp()));
  CheckAch();
  // The goal pulled the vehicle down hard; the next run starts with normal gravity.
  Physics::gravity = {0, -9.81f, 0};
}

void NewLcManager::LcAnims() {
  // The times rise from 0.3 to 1.7, so the parts of the page do not all arrive together.
  GrowIn(lcBg, 0.3f);
  GrowIn(doubleCash, 0.5f);
  GrowIn(freeCash, 0.7f);
  RiseAndPop(shareBtn, -100, 1.3f);
  RiseAndPop(PlayBtn, -100, 1.3f);
  RiseAndPop(backBtn, 1000, 1.7f);
}

void NewLcManager::CheckAch() {
  // Counts of unlocked ramps, one for each achievement id in the same order. The loop runs over
  // the ids and indexes this array, so a sixth id needs a sixth threshold.
  static constexpr int thresholds[] = {3, 5, 7, 9, 11};
  PluginManager* pm = PluginManager::Instance.get();
  if (!pm) return;
  // Each threshold already passed is reported again every time: with 7 ramps unlocked, the first
  // three ids are sent.
  for (std::size_t i = 0; i < achievementIds.size(); ++i)
    if (Unlocked() >= thresholds[i]) pm->UnlockAchievment(achievementIds[i]);
}

void NewLcManager::GoOn() {
  // Moves to the newest unlocked ramp, not to the one after the ramp just driven. After a replay
  // of ramp 2 with 6 unlocked, ramp 6 is selected; after ramp 18 it is 18 again.
  Prefs::SetInt("SelectedRamp", Unlocked());
  SceneManager::LoadScene("SelectRamp");
}

void NewLcManager::ButtonActions(const std::string& clickedButton) {
  // Taken before any branch runs, because ShowFinalLc resets the pending count that Unlocked() may
  // be using.
  const int T = Unlocked();
  if (clickedButton == "levelClearDoubleCash") {
    // Pays nothing itself. The money comes from LevelClearDoubleCash, registered below for this
    // reward type, so a video that brings no reward leaves the popup open.
    if (auto* pm = PluginManager::Instance.get()) pm->ShowRewardedVideoAd(RewardType_Velmora::levelClearDoubleCash);
    Design("LC:LevelClearTripleCash");
  } else if (clickedButton == "levelClearNoThanks") {
    if (!Showing(levelClearObj)) return;
    // The popups lie over the final page, which opens underneath either way.
    bool share = T == 2;
    // The gift is due with three ramps unlocked and is offered until CharUnlocked2 is 1, which
    // closing its popup sets.
    bool gift = T == 3 && Prefs::GetInt("CharUnlocked2") != 1;
    ShowFinalLc();
    if (share) ResultsPage::Open(SharePopUp);
    if (gift) ResultsPage::Open(UnlockCharPopUp);
    Design("LC:LevelClearNoThanks");
  } else if (clickedButton == "FreeCash") {
    if (auto* pm = PluginManager::Instance.get()) pm->ShowRewardedVideoAd(RewardType_Velmora::Coins);
    Design("LC:FreeCash");
  } else if (clickedButton == "DoubleCash") {
    if (auto* pm = PluginManager::Instance.get()) pm->ShowRewardedVideoAd(RewardType_Velmora::DoubleReward);
    Design("LC:DoubleCash");
  } else if (clickedButton == "Share") {
    ResultsLinks::OpenShareSheet(subject, body, "");
    Design("LC:ShareLC");
  } else if (clickedButton == "Play") {
    // When the rating page opens, the move to the next ramp waits for its RateGame or RateNoThanks
    // button, each of which calls GoOn.
    if ((T == 3 || T == 6) && !PluginManager::IsGameRated()) ResultsPage::Open(rateUsObj);
    else GoOn();
    Design("LC:Play");
  } else if (clickedButton == "ChangeRamp") {
    // Leaves SelectedRamp as it is, whereas Play first selects the newest ramp.
    SceneManager::LoadScene("SelectRamp");
    Design("LC:ChangeRamp");
  } else if (clickedButton == "Back") {
    SceneManager::LoadScene("CharSelection");
    Design("LC:Back");
  } else if (clickedButton == "RateGame") {
    Show(rateUsObj, false);
    if (auto* pm = PluginManager::Instance.get()) pm->RateUS();
    PluginManager::MarkGameRated();
    GoOn();
    Design("LC:RateGame");
  } else if (clickedButton == "RateNoThanks") {
    Show(rateUsObj, false);
    GoOn();
    Design("LC:RateNoThanks");
  } else if (clickedButton == "Rate") {
    // Unlike RateGame, this neither closes the rating page nor changes the scene.
    if (auto* pm = PluginManager::Instance.get()) pm->RateUS();
    PluginManager::MarkGameRated();
  } else if (clickedButton == "LuckyDoubleRewaed") {
    if (auto* pm = PluginManager::Instance.get()) pm->ShowRewardedVideoAd(RewardType_Velmora::LuckyReward);
  } else if (clickedButton == "LuckyDoubleRewaedClose") {
    Show(doubleRewardObj, false);
    GoOn();
    Design("LC:LuckyDoubleRewaedClose");
  }
}

void NewLcManager::LevelClearDoubleCash() {
  // Paid once, while its popup is open: the payout closes the popup.
  if (!Showing(levelClearObj)) {
    Log::Warning("NewLcManager: the level-clear reward came with its popup closed, nothing paid");
    return;
  }
  const int index = Unlocked() - 1;
  // The lookup doubles as the bounds check for the write below. Without an entry no bonus is paid,
  // but the final page still opens so the player can go on.
  if (CashAt(index)) {
    // Raised before ShowFinalLc, which reads the same entry and pays it. The 1000 from there and
    // the 500 credited here make the total of 1500, with the 500 in its own row. The raised entry
    // stays in this object's table.
    completeCash[index] = 1000;
    GameManager::AddCash(500);
    videoBonusPaid_ = 500;
  }
  ShowFinalLc();
}

void NewLcManager::DoubleReward() {
  // Once per opening of the page that offers it, this final page or the level-failed page.
  bool fromFinalPage = Showing(lcObj) && !doubleRewardPaid_;
  // Marked before the payment, so a second reward for the same opening falls through to the
  // level-failed page's own check.
  if (fromFinalPage) doubleRewardPaid_ = true;
  else if (!NewLfManager::inst || !NewLfManager::inst->TakeDoubleReward()) {
    Log::Warning("NewLcManager: a double reward with no page offering it, nothing paid");
    return;
  }
  std::optional<int> reward = CashAt(Unlocked() - 2);
  if (!reward) return;
  // Paid as two credits so that a large table entry saturates the balance instead of wrapping.
  GameManager::AddCash(*reward);
  GameManager::AddCash(*reward);
  if (auto* pm = PluginManager::Instance.get()) pm->ShowToast(std::to_string(*reward) + " Cash Added Successfully");
}

void NewLcManager::LuckyReward() {
  if (!Showing(doubleRewardObj)) {
    Log::Warning("NewLcManager: a lucky reward with its popup closed, nothing paid");
    return;
  }
  const int T = Unlocked();
  std::optional<int> reward = CashAt(T - 2);
  if (!reward) return;
  // Hidden before the payment, so a repeated reward stops at the check above.
  Show(doubleRewardObj, false);
  Design("LC:LuckyDoubleRewaed");
  GameManager::AddCash(*reward);
  if (auto* pm = PluginManager::Instance.get()) pm->ShowToast(std::to_string(*reward) + " Cash Added Successfully");
  // Ends like closing the popup does, with the newest ramp selected and the ramp selection loaded.
  Prefs::SetInt("SelectedRamp", T);
  SceneManager::LoadScene("SelectRamp");
}

void NewLcManager::FShare() {
  // Names a target package for the share sheet and then closes the popup, while fbshareBUTTON goes
  // through the plugin manager and leaves the popup open.
  ResultsLinks::OpenShareSheet(subject, body, GameConstants::FB_PACKAGENAME);
  Show(SharePopUp, false);
}

void NewLcManager::fbshareBUTTON() {
  if (auto* pm = PluginManager::Instance.get()) pm->NativeShare(NativeShare::FACEBOOK);
}

void NewLcManager::CloseSharePopUp() {
  Show(SharePopUp, false);
  Design("LC:CloseSharePopUp");
}

void NewLcManager::UnlockCharPopUpClose() {
  Show(UnlockCharPopUp, false);
  // Closing the popup is what grants the character: it is stored as unlocked, which also ends the
  // offer in ButtonActions, and selected at once.
  Prefs::SetInt("CharUnlocked2", 1);
  Prefs::SetInt("SelectedChar", 2);
}

// The initializer fills the registry during static initialization. The strings are independent of
// the C++ names, so renaming a member should leave its string alone, unusual spelling included, or
// lookups by the old name will miss it.
static const bool registered = [] {
  Registry::Class<NewLcManager>("NewLcManager")
      .Static("inst", &NewLcManager::inst)
      .Static("subject", &NewLcManager::subject)
      .Static("body", &NewLcManager::body)
      .Field("completeCash", &NewLcManager::completeCash)
      .Field("levelClearObj", &NewLcManager::levelClearObj)
      .Field("levelClearCashText", &NewLcManager::levelClearCashText)
      .Field("effetcsObj", &NewLcManager::effetcsObj)
      .Field("lcObj", &NewLcManager::lcObj)
      .Field("lcBg", &NewLcManager::lcBg)
      .Field("doubleCash", &NewLcManager::doubleCash)
      .Field("freeCash", &NewLcManager::freeCash)
      .Field("shareBtn", &NewLcManager::shareBtn)
      .Field("PlayBtn", &NewLcManager::PlayBtn)
      .Field("backBtn", &NewLcManager::backBtn)
      .Field("skillText", &NewLcManager::skillText)
      .Field("damageText", &NewLcManager::damageText)
      .Field("totalText", &NewLcManager::totalText)
      .Field("totalCash", &NewLcManager::totalCash)
      .Field("videoBonusRow", &NewLcManager::videoBonusRow)
      .Field("videoBonusText", &NewLcManager::videoBonusText)
      .Field("runSummary", &NewLcManager::runSummary)
      .Field("allBgSounds", &NewLcManager::allBgSounds)
      .Field("completeSound", &NewLcManager::completeSound)
      .Field("controlsCanvas", &NewLcManager::controlsCanvas)
      .Field("rateUsObj", &NewLcManager::rateUsObj)
      .Field("doubleRewardObj", &NewLcManager::doubleRewardObj)
      .Field("SharePopUp", &NewLcManager::SharePopUp)
      .Field("UnlockCharPopUp", &NewLcManager::UnlockCharPopUp)
      .Op("ShowLC", &NewLcManager::ShowLC)
      .Op("ShowFinalLc", &NewLcManager::ShowFinalLc)
      .Op("LcAnims", &NewLcManager::LcAnims)
      .Op("CheckAch", &NewLcManager::CheckAch)
      .Op("ButtonActions", &NewLcManager::ButtonActions)
      .Op("LevelClearDoubleCash", &NewLcManager::LevelClearDoubleCash)
      .Op("DoubleReward", &NewLcManager::DoubleReward)
      .Op("LuckyReward", &NewLcManager::LuckyReward)
      .Op("FShare", &NewLcManager::FShare)
      .Op("fbshareBUTTON", &NewLcManager::fbshareBUTTON)
      .Op("CloseSharePopUp", &NewLcManager::CloseSharePopUp)
      .Op("UnlockCharPopUpClose", &NewLcManager::UnlockCharPopUpClose);
  // The value only gives the static something to be initialized with; the registration is the side
  // effect that matters.
  return true;
}();

// The rewarded videos this screen pays.
static const bool rewards = RewardScreens::Register(RewardType_Velmora::DoubleReward, NewLcManager::inst, &NewLcManager::DoubleReward) &&
                            RewardScreens::Register(RewardType_Velmora::levelClearDoubleCash, NewLcManager::inst,
                                                    &NewLcManager::LevelClearDoubleCash) &&
                            RewardScreens::Register(RewardType_Velmora::LuckyReward, NewLcManager::inst, &NewLcManager::LuckyReward);
