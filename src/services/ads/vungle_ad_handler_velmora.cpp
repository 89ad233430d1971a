/*
 * Connects two Vungle placements to the PluginManager's record of which network has an ad ready. A
 * request either finds the ad available and records it at once, or asks for a load that OnPlayable
 * answers later; a negative answer moves the PluginManager on from this source. Start listens for
 * those answers, while Initialize, called separately, starts the SDK. A subscription id of 0
 * stands for not subscribed, and OnDestroy ends the subscriptions.
 */
#include "services/ads/vungle_ad_handler_velmora.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/sdk/vungle/vungle.h"
#include "services/plugin_manager.h"

namespace {
const bool registered = [] {
  Registry::Class<VungleAdHandler_Velmora>("VungleAdHandler_Velmora")
      .Static("Instance", &VungleAdHandler_Velmora::Instance)
      .Field("isInitialized", &VungleAdHandler_Velmora::isInitialized)
      .Field("InterstialIsLoaded", &VungleAdHandler_Velmora::InterstialIsLoaded);
  return true;
}();
}  // namespace

void VungleAdHandler_Velmora::Awake() { Instance = this; }

void VungleAdHandler_Velmora::Start() {
  Ref<VungleAdHandler_Velmora> self(this);
  playableId_ = Vungle::adPlayableEvent.Subscribe([self](std::string placement, bool playable) {
    if (self) self->OnPlayable(placement, playable);
  });
}

void VungleAdHandler_Velmora::OnDestroy() {
  Vungle::onInitializeEvent.Unsubscribe(initializedId_);
  Vungle::adPlayableEvent.Unsubscribe(playableId_);
  Vungle::onAdFinishedEvent.Unsubscribe(finishedId_);
}

void VungleAdHandler_Velmora::OnApplicationPause(bool paused) {
  if (paused) Vungle::onPause();
  else Vungle::onResume();
}

void VungleAdHandler_Velmora::Initialize() {
  Ref<VungleAdHandler_Velmora> self(this);
  // A repeated call runs the SDK's init again but adds no second listener.
  if (!initializedId_)
    initializedId_ = Vungle::onInitializeEvent.Subscribe([self] {
      if (self) self->isInitialized = true;
    });
  Vungle::init(appID, {RewardedVideoPlacementID, SkippableAdPlacementID});
}

void VungleAdHandler_Velmora::RequestInterstitial() {
  PluginManager* plugin = Online();
  if (!plugin) return;
  if (Vungle::isAdvertAvailable(SkippableAdPlacementID)) {
    plugin->LoadedAd = ADS::VUNGLE;
    InterstialIsLoaded = true;
    Log::Info("Vungle Ad Loaded");
  } else {
    Vungle::loadAd(SkippableAdPlacementID);
  }
}

void VungleAdHandler_Velmora::OnPlayable(const std::string& placement, bool playable) {
  PluginManager* plugin = Plugin();
  if (!plugin) return;
  if (placement == SkippableAdPlacementID) {
    // The flag follows each event for this placement, so an ad that stops being playable also
    // clears it.
    InterstialIsLoaded = playable;
    if (playable) {
      plugin->LoadedAd = ADS::VUNGLE;
      Log::Info("Vungle Request Loaded");
    } else {
      Log::Info("Vungle Request Failed");
      plugin->AdvanceInterstitialSource();
    }
  } else if (placement == RewardedVideoPlacementID) {
    if (playable) {
      plugin->LoadedRewardedAd = ADS::VUNGLE;
      Log::Info("Vungle Rewarded Ad Loaded");
    } else {
      Log::Info("Vungle Rewarded Ad Failed");
      plugin->AdvanceRewardedSource();
    }
  }
}

void VungleAdHandler_Velmora::ShowInterstitial() {
  if (!InterstialIsLoaded) return;
  // Cleared before playing, so a second call does nothing until another ad is reported ready.
  InterstialIsLoaded = false;
  Vungle::playAd(SkippableAdPlacementID);
}

void VungleAdHandler_Velmora::RequestRewardedVideo() {
  PluginManager* plugin = Plugin();
  if (!plugin) return;
  if (Vungle::isAdvertAvailable(RewardedVideoPlacementID)) {
    plugin->LoadedRewardedAd = ADS::VUNGLE;
    Log::Info("Vungle Rewarded Ad Loaded");
  } else {
    Vungle::loadAd(RewardedVideoPlacementID);
  }
}

void VungleAdHandler_Velmora::ShowRewardedVideo() {
  Ref<VungleAdHandler_Velmora> self(this);
  // One listener at a time: it stays through finishes of other placements and is removed by the
  // rewarded one.
  if (!finishedId_)
    finishedId_ = Vungle::onAdFinishedEvent.Subscribe([self](std::string placement, Vungle::AdFinishedEventArgs args) {
      if (!self || placement != self->RewardedVideoPlacementID) return;
      Vungle::onAdFinishedEvent.Unsubscribe(self->finishedId_);
      // Back to 0 so that the next rewarded video subscribes again.
      self->finishedId_ = 0;
      PluginManager* plugin = PluginManager::Instance.get();
      if (!plugin) return;
      // Only a completed view takes the finished path; a video closed early is reported
      // separately.
      if (args.IsCompletedView) plugin->OnRewardedVideoFinished();
      else plugin->OnRewardVideoMiddleClosed();
    });
  Vungle::playAd(RewardedVideoPlacementID);
}
