/*
 * Offers the engine's own ads to the mediation. No load is started here: a request asks whether
 * the placement is ready and answers the façade within the same call, by filling the slot or by
 * advancing the list. Showing tests readiness again, because the ad may have gone since the
 * request.
 */
#include "services/ads/engine_ads_handler_velmora.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/sdk/engine_ads/engine_advertisement.h"
#include "services/plugin_manager.h"

namespace {
const bool registered = [] {
  Registry::Class<EngineAdsHandler_Velmora>("EngineAdsHandler_Velmora")
      .Static("Instance", &EngineAdsHandler_Velmora::Instance)
      .Field("isIntialized", &EngineAdsHandler_Velmora::isIntialized)
      .Op("Initialize", &EngineAdsHandler_Velmora::Initialize);
  return true;
}();
}  // namespace

void EngineAdsHandler_Velmora::Awake() { Instance = this; }

// The flag records that this method has run, not that ads are usable: it is set even on an
// unsupported platform, or when the SDK was initialized before.
void EngineAdsHandler_Velmora::Initialize() {
  if (EngineAdvertisement::isSupported() && !EngineAdvertisement::isInitialized()) EngineAdvertisement::Initialize(AdID, testMode);
  isIntialized = true;
}

// Not ready counts as failed at once, because no later event would report the ad to the façade.
void EngineAdsHandler_Velmora::RequestInterstitial() {
  PluginManager* plugin = Plugin();
  if (!plugin) return;
  if (EngineAdvertisement::IsReady(SKIPPABLE_VIDEO)) {
    Log::Info("Engine Ads Interstitial Request Loaded");
    plugin->LoadedAd = ADS::ENGINEADS;
  } else {
    Log::Info("Engine Ads Interstitial Request Failed");
    plugin->AdvanceInterstitialSource();
  }
}

// The result callback is empty, since an interstitial owes the game nothing however it ends.
void EngineAdsHandler_Velmora::ShowInterstitial() {
  if (EngineAdvertisement::IsReady(SKIPPABLE_VIDEO))
    EngineAdvertisement::Show(SKIPPABLE_VIDEO, {[](EngineAdvertisement::ShowResult) {}});
}

void EngineAdsHandler_Velmora::RequestRewardedVideo() {
  PluginManager* plugin = Plugin();
  if (!plugin) return;
  if (EngineAdvertisement::IsReady(REWARDED_VIDEO)) {
    Log::Info("Engine Ads Rewarded Video Request Loaded");
    plugin->LoadedRewardedAd = ADS::ENGINEADS;
  } else {
    Log::Info("Engine Ads Rewarded Video Request Failed");
    plugin->AdvanceRewardedSource();
  }
}

// The callback captures nothing and looks the façade up when the video ends, as it may be gone by
// then. Finished pays and Skipped counts as an early close; another result reports neither.
void EngineAdsHandler_Velmora::ShowRewardedVideo() {
  if (!EngineAdvertisement::IsReady(REWARDED_VIDEO)) return;
  EngineAdvertisement::Show(REWARDED_VIDEO, {[](EngineAdvertisement::ShowResult result) {
                              PluginManager* plugin = PluginManager::Instance.get();
                              if (!plugin) return;
                              if (result == EngineAdvertisement::ShowResult::Finished) plugin->OnRewardedVideoFinished();
                              else if (result == EngineAdvertisement::ShowResult::Skipped) plugin->OnRewardVideoMiddleClosed();
                            }});
}
