// The façade's ad mediation: which network serves the next interstitial or rewarded video, how
// the choice moves on when a network has nothing, and the shows.
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/storage/prefs.h"
#include "platform/tween/tween.h"
#include "services/ads/ad_network_adapter.h"
#include "services/ads/bridge_manager_velmora.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"

namespace {

const BaseData* Configuration() {
  auto* data = ServerDataHandler::Instance.get();
  return data && data->BaseData ? &*data->BaseData : nullptr;
}

// One slot's list, policy and cursors; the interstitial and the rewarded slot run the same steps.
struct Slot {
  ADS& loaded;
  int& index;
  int& backupCount;
  int& rotation;
  ADSHOWINGTYPE type;
  int backupSize;
  const std::vector<ADS>& list;
  int size() const { return static_cast<int>(list.size()); }
};

Slot InterstitialSlot(PluginManager& pm, const BaseData& c) {
  return {pm.LoadedAd, pm.RequestInterstitialIndex, pm.BackupRotationalInterstitialAdsCountInGame,
          PluginManager::RotationInterstitialAdsPreference, c.InterstitialAdsShowingType,
          c.BackupRotationalInterstitialAdsCount, c.InterstitialAds};
}

Slot RewardedSlot(PluginManager& pm, const BaseData& c) {
  return {pm.LoadedRewardedAd, pm.RewardedVideoAdIndex, pm.BackupRotationalRewardedAdsCountInGame,
          PluginManager::RotationRewardedAdsPreference, c.RewardedAdsShowingType,
          c.BackupRotationalRewardedAdsCount, c.RewardVideoAds};
}

// Each new request starts one entry further: along the whole list, or, backed up, only over the
// first B entries.
int StartOfRotation(Slot s) {
  s.rotation += 1;
  if (s.type == ADSHOWINGTYPE::BACKUP_ROTATIONAL) {
    s.backupCount = 1;
    if (s.rotation >= s.backupSize) s.rotation = 0;
  }
  if (s.rotation >= s.size()) s.rotation = 0;
  return s.rotation;
}

// The entry after a network that had nothing. Backed up, the rotation group is tried whole
// before the first backup entry.
int NextSource(Slot s) {
  s.loaded = ADS::NEWREQUEST;
  s.index += 1;
  if (s.type == ADSHOWINGTYPE::BACKUP_ROTATIONAL) {
    int n = s.backupCount;
    if (s.index == s.backupSize && n < s.backupSize) s.index = 0;
    else if (n == s.backupSize) s.index = s.backupSize;
    s.backupCount = n != s.size() ? n + 1 : 1;
  }
  if (s.index >= s.size()) s.index = 0;
  s.rotation = s.index;
  return s.index;
}

bool Accepts(ADS slot) { return slot == ADS::NONE || slot == ADS::NEWREQUEST; }

bool Unready(ADS slot) { return slot == ADS::NONE || slot == ADS::LOADING || slot == ADS::NEWREQUEST; }

// Counts the entries tried within one request, across the advances it sets off; the outermost
// call owns the count.
class AttemptScope {
 public:
  explicit AttemptScope(int& attempts) : attempts_(attempts), outer_(attempts < 0) {
    if (outer_) attempts_ = 0;
  }
  ~AttemptScope() {
    if (outer_) attempts_ = -1;
  }
  // False once every entry of the list was tried in this request.
  bool Another(int listSize) { return ++attempts_ <= listSize; }

 private:
  int& attempts_;
  bool outer_;
};

// A delayed level-end interstitial: waits on the game's clock, so a paused game holds it back.
Routine ShowInterstitialAfter(Ref<PluginManager> plugin, float delay) {
  co_await WaitForSeconds(delay);
  if (plugin) plugin->ShowInterstialAd();
}

}  // namespace

// --- interstitials ---------------------------------------------------------------------------

void PluginManager::RequestInterstitial() {
  const BaseData* c = Configuration();
  if (!c) return;
  if (c->InterstitialAdsShowingType == ADSHOWINGTYPE::NORMAL) RequestInterstitial(0);
  else if (c->InterstitialAdsShowingType == ADSHOWINGTYPE::ROTATIONAL ||
           c->InterstitialAdsShowingType == ADSHOWINGTYPE::BACKUP_ROTATIONAL)
    RequestRotationInterstitialAd();
}

void PluginManager::RequestRotationInterstitialAd() {
  const BaseData* c = Configuration();
  if (!c) return;
  RequestInterstitial(StartOfRotation(InterstitialSlot(*this, *c)));
}

void PluginManager::RequestInterstitial(int index) {
  const BaseData* c = Configuration();
  if (!c) return;
  AttemptScope scope(interstitialAttempts_);
  const auto& list = c->InterstitialAds;
  for (;;) {
    if (!Accepts(LoadedAd)) return;
    LoadedAd = ADS::LOADING;
    if (index < 0 || index >= static_cast<int>(list.size())) {
      LoadedAd = ADS::NONE;
      return;
    }
    if (!scope.Another(static_cast<int>(list.size()))) {
      Log::Warning("Interstitial request: no network of the list had an ad; the request ends");
      LoadedAd = ADS::NONE;
      return;
    }
    RequestInterstitialIndex = index;
    if (AdNetworkAdapter* adapter = AdNetworkAdapter::For(list[index])) {
      adapter->RequestInterstitial();
      return;
    }
    // An entry without an interstitial network starts the list again.
    LoadedAd = ADS::NEWREQUEST;
    RequestInterstitialIndex = 0;
    index = 0;
  }
}

void PluginManager::AdvanceInterstitialSource() {
  const BaseData* c = Configuration();
  if (!c) return;
  RequestInterstitial(NextSource(InterstitialSlot(*this, *c)));
}

bool PluginManager::MayShowInterstitial() const {
  // A new player learns the game first: nothing comes between them and the tutorial's end.
  if (Prefs::GetInt("IsTutorialDone") != 1 || SceneManager::ActiveSceneName() == "TutorialScene") {
    Log::Info("Interstitial held back: the tutorial is not done");
    return false;
  }
  const BaseData* c = Configuration();
  const double gap = c ? c->AdsDelay.InterstitialGapSeconds : BaseData{}.AdsDelay.InterstitialGapSeconds;
  if (lastInterstitialAt_ && Time::realtimeSinceStartup - *lastInterstitialAt_ < gap) {
    Log::Info("Interstitial held back: the last one was " +
              std::to_string(static_cast<int>(Time::realtimeSinceStartup - *lastInterstitialAt_)) + " s ago");
    return false;
  }
  return true;
}

void PluginManager::NoteInterstitialShown() { lastInterstitialAt_ = Time::realtimeSinceStartup; }

void PluginManager::ShowInterstialAd() {
  if (!isInternetAvailable) return;
  AdNetworkAdapter* adapter = AdNetworkAdapter::For(LoadedAd);
  if (adapter) {
    // A held-back ad stays ready for a later occasion.
    if (!MayShowInterstitial()) return;
    if (Tween::ButtonsArriving()) {
      // Not over a page whose buttons are still coming in: the ad waits until they are there.
      if (!waitingForButtons_) StartCoroutine(ShowWhenButtonsHaveArrived());
      return;
    }
    adapter->ShowInterstitial();
    NoteInterstitialShown();
  }
  if (LoadedAd != ADS::LOADING) LoadedAd = ADS::NONE;
}

Routine PluginManager::ShowWhenButtonsHaveArrived() {
  waitingForButtons_ = true;
  // Entrance moves last a second or two; a page that keeps moving for longer gets no ad.
  const double until = Time::unscaledTime + 5;
  while (Tween::ButtonsArriving() && Time::unscaledTime < until) co_await WaitForNextFrame();
  waitingForButtons_ = false;
  if (Tween::ButtonsArriving()) Log::Info("Interstitial skipped: the page's buttons are still moving");
  else ShowInterstialAd();
}

// --- rewarded videos -------------------------------------------------------------------------

void PluginManager::RequestRewardedVideoAd() {
  const BaseData* c = Configuration();
  if (!c) return;
  if (c->RewardedAdsShowingType == ADSHOWINGTYPE::NORMAL) RequestRewardedVideoAd(0);
  else if (c->RewardedAdsShowingType == ADSHOWINGTYPE::ROTATIONAL ||
           c->RewardedAdsShowingType == ADSHOWINGTYPE::BACKUP_ROTATIONAL)
    RequestRotationRewardedAd();
}

void PluginManager::RequestRotationRewardedAd() {
  const BaseData* c = Configuration();
  if (!c) return;
  RequestRewardedVideoAd(StartOfRotation(RewardedSlot(*this, *c)));
}

void PluginManager::RequestRewardedVideoAd(int index) {
  const BaseData* c = Configuration();
  if (!c || !isInternetAvailable) return;
  if (!Accepts(LoadedRewardedAd)) return;
  AttemptScope scope(rewardedAttempts_);
  const auto& list = c->RewardVideoAds;
  LoadedRewardedAd = ADS::LOADING;
  if (index < 0 || index >= static_cast<int>(list.size())) {
    LoadedRewardedAd = ADS::NONE;
    return;
  }
  if (!scope.Another(static_cast<int>(list.size()))) {
    Log::Warning("Rewarded video request: no network of the list had a video; the request ends");
    LoadedRewardedAd = ADS::NONE;
    return;
  }
  RewardedVideoAdIndex = index;
  // An entry without a rewarded network keeps the slot loading.
  if (AdNetworkAdapter* adapter = AdNetworkAdapter::For(list[index])) adapter->RequestRewardedVideo();
}

void PluginManager::AdvanceRewardedSource() {
  const BaseData* c = Configuration();
  if (!c) return;
  RequestRewardedVideoAd(NextSource(RewardedSlot(*this, *c)));
}

void PluginManager::ShowRewardedVideoAd(RewardType_Velmora placement) {
  if (!isInternetAvailable) {
    ShowToast("Network Not Available");
    return;
  }
  if (Unready(LoadedRewardedAd)) {
    ShowToast("No Ads please try later...");
    if (BridgeManager_Velmora::Instance) BridgeManager_Velmora::Instance->OnNoRewardedVideoAdsFound();
    return;
  }
  const BaseData* c = Configuration();
  RewardPlacement = placement;
  RewardedVideoAdsCount = c ? static_cast<int>(c->RewardVideoAds.size()) : 0;
  if (RewardedVideoAdIndex >= RewardedVideoAdsCount) return;
  if (AdNetworkAdapter* adapter = AdNetworkAdapter::For(c->RewardVideoAds[RewardedVideoAdIndex])) adapter->ShowRewardedVideo();
  if (LoadedRewardedAd != ADS::LOADING) LoadedRewardedAd = ADS::NONE;
}

// --- delayed level-end interstitials -------------------------------------------------------------

void PluginManager::ShowLevelCompletedInterstitialAd() {
  SetReachedPage("Level_Completed");
  const BaseData* c = Configuration();
  if (isInternetAvailable && c) StartCoroutine(ShowInterstitialAfter(this, c->AdsDelay.LevelCompletedDelay));
}

void PluginManager::ShowLevelFailedInterstitialAd() {
  SetReachedPage("Level_Failed");
  const BaseData* c = Configuration();
  if (isInternetAvailable && c) StartCoroutine(ShowInterstitialAfter(this, c->AdsDelay.LevelFailedDelay));
}

void PluginManager::ShowPauseToHomeInterstitalAd() {
  SetReachedPage("Pause_To_Home");
  const BaseData* c = Configuration();
  if (isInternetAvailable && c) StartCoroutine(ShowInterstitialAfter(this, c->AdsDelay.LevelCompletedDelay));
}
