/*
 * Runs Audience Network interstitials and rewarded videos. Initialize must come first: it creates
 * both ad objects and attaches their callbacks, and until then requests just pass to the next
 * source. A request reports an ad that is ready or starts a load, whose queued callback fills the
 * slot or advances the list. While a rewarded video is up, a single flag makes sure that the
 * façade hears one outcome for it.
 */
#include "services/ads/facebook_ads_handler.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/sdk/audience_network/audience_network.h"
#include "services/main_thread.h"
#include "services/plugin_manager.h"

namespace {
const bool registered = [] {
  Registry::Class<FacebookAdsHandler>("FacebookAdsHandler")
      .Static("Instance", &FacebookAdsHandler::Instance)
      .Field("isLoaded", &FacebookAdsHandler::isLoaded)
      .Field("isRewardedLoaded", &FacebookAdsHandler::isRewardedLoaded)
      .Field("didClose", &FacebookAdsHandler::didClose);
  return true;
}();

// A callback from the SDK's thread, run on the main thread while the adapter and the façade live.
template <class... A>
std::function<void(A...)> Queued(Ref<FacebookAdsHandler> self, std::function<void(FacebookAdsHandler&, PluginManager&)> work) {
  // The adapter and the façade are checked when the queued work runs, not when the event is
  // raised, so the work receives plain references and needs no null tests of its own. The event's
  // arguments are discarded.
  return [self, work](A...) {
    MainThread::Call([self, work] {
      if (self && PluginManager::Instance) work(*self, *PluginManager::Instance);
    });
  };
}
}  // namespace

void FacebookAdsHandler::Awake() { Instance = this; }

void FacebookAdsHandler::OnDestroy() {
  if (interstitialAd) interstitialAd->Dispose();
}

// The interstitial object doubles as the mark that set-up is done for both ads, so a second call
// changes nothing. The placement ids are read here and must be filled in before.
void FacebookAdsHandler::Initialize() {
  if (interstitialAd) return;
  Ref<FacebookAdsHandler> self(this);
  interstitialAd = std::make_shared<AudienceNetwork::InterstitialAd>(interstitial_placement_id);
  interstitialAd->Register(gameObject);
  // Callbacks are attached before any LoadAd call, so the first answer already finds its handler.
  interstitialAd->InterstitialAdDidLoad = Queued<>(self, [](FacebookAdsHandler& h, PluginManager& pm) {
    h.didClose = false;
    h.isLoaded = true;
    pm.LoadedAd = ADS::FACEBOOK;
    Log::Info("Facebook Ad Request Loaded");
  });
  // isLoaded needs no reset: RequestInterstitial starts a load only while it is false.
  interstitialAd->InterstitialAdDidFailWithError = Queued<std::string>(self, [](FacebookAdsHandler&, PluginManager& pm) {
    Log::Info("Facebook Ad Request Failed");
    pm.AdvanceInterstitialSource();
  });
  interstitialAd->InterstitialAdDidClose = Queued<>(self, [](FacebookAdsHandler& h, PluginManager&) {
    h.didClose = true;
    if (h.interstitialAd) h.interstitialAd->Dispose();
  });

  rewardedVideoAd = std::make_shared<AudienceNetwork::RewardedVideoAd>(rewarded_placement_id);
  rewardedVideoAd->Register(gameObject);
  rewardedVideoAd->RewardedVideoAdDidLoad = Queued<>(self, [](FacebookAdsHandler& h, PluginManager& pm) {
    h.isRewardedLoaded = true;
    pm.LoadedRewardedAd = ADS::FACEBOOK;
    Log::Info("Facebook RewardedVideo ad loaded.");
  });
  rewardedVideoAd->RewardedVideoAdDidFailWithError = Queued<std::string>(self, [](FacebookAdsHandler& h, PluginManager& pm) {
    h.isRewardedLoaded = false;
    Log::Info("Facebook RewardedVideo ad failed to load");
    pm.AdvanceRewardedSource();
  });
  // Success, failure and close all test rewardReported_, and the first to run settles the video.
  // Success followed by close pays once, and the close then only cleans up; failure followed by
  // close reports a single early close.
  rewardedVideoAd->RewardedVideoAdDidSucceed = Queued<>(self, [](FacebookAdsHandler& h, PluginManager& pm) {
    if (h.rewardReported_) return;
    h.rewardReported_ = true;
    pm.OnRewardedVideoFinished();
  });
  rewardedVideoAd->RewardedVideoAdDidFail = Queued<>(self, [](FacebookAdsHandler& h, PluginManager& pm) {
    if (h.rewardReported_) return;
    h.rewardReported_ = true;
    pm.OnRewardVideoMiddleClosed();
  });
  // A close without any validation answer pays nothing.
  rewardedVideoAd->RewardedVideoAdDidClose = Queued<>(self, [](FacebookAdsHandler& h, PluginManager& pm) {
    // Clean-up stands before the test of the flag, so it happens on every close, including one
    // after a paid reward.
    if (h.rewardedVideoAd) h.rewardedVideoAd->Dispose();
    h.isRewardedLoaded = false;
    if (h.rewardReported_) return;
    h.rewardReported_ = true;
    pm.OnRewardVideoMiddleClosed();
  });
}

// Unlike the rewarded request, this one needs the device to be online. Without set-up it advances
// the list, so the façade can try another network.
void FacebookAdsHandler::RequestInterstitial() {
  PluginManager* plugin = Online();
  if (!plugin) return;
  if (!interstitialAd) {
    Log::Warning("Facebook Ad Request Skipped: Audience Network is not initialized");
    plugin->AdvanceInterstitialSource();
    return;
  }
  if (isLoaded) {
    plugin->LoadedAd = ADS::FACEBOOK;
    Log::Info("Facebook Ad Request Loaded");
  } else {
    interstitialAd->LoadAd();
  }
}

void FacebookAdsHandler::ShowInterstitial() {
  if (!isLoaded || !interstitialAd) return;
  interstitialAd->Show();
  // Lowered at the show and not at the close, so the same ad cannot be shown twice and the next
  // request starts a new load.
  isLoaded = false;
}

void FacebookAdsHandler::RequestRewardedVideo() {
  PluginManager* plugin = Plugin();
  if (!plugin) return;
  if (!rewardedVideoAd) {
    Log::Warning("Facebook RewardedVideo Request Skipped: Audience Network is not initialized");
    plugin->AdvanceRewardedSource();
    return;
  }
  // Asks the SDK object itself and not isRewardedLoaded, which this class only writes.
  if (rewardedVideoAd->IsValid()) {
    plugin->LoadedRewardedAd = ADS::FACEBOOK;
    Log::Info("Facebook RewardedVideo ad loaded.");
  } else {
    rewardedVideoAd->LoadAd();
  }
}

void FacebookAdsHandler::ShowRewardedVideo() {
  if (!rewardedVideoAd || !rewardedVideoAd->IsValid()) return;
  // Cleared before Show, so the new video's callbacks do not meet the mark left by the previous
  // one.
  rewardReported_ = false;
  rewardedVideoAd->Show();
}
