/*
 * Requests, shows and reports AppLovin ads by zone. A request either finds a preloaded ad and
 * fills the façade's slot at once, or raises a preloading flag and starts a load. The answer
 * arrives later as a text message, which the flag ties back to its request and turns into a filled
 * slot or a step to the next source.
 */
#include "services/ads/app_lovin_ads_handler.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/sdk/app_lovin/app_lovin.h"
#include "services/plugin_manager.h"

namespace {
const bool registered = [] {
  Registry::Class<AppLovinAdsHandler>("AppLovinAdsHandler")
      .Static("Instance", &AppLovinAdsHandler::Instance)
      .Field("IsPreloadingInterstitial", &AppLovinAdsHandler::IsPreloadingInterstitial)
      .Field("IsPreloadingRewardedVideo", &AppLovinAdsHandler::IsPreloadingRewardedVideo)
      .Op("onAppLovinEventReceived", &AppLovinAdsHandler::onAppLovinEventReceived);
  return true;
}();
}  // namespace

void AppLovinAdsHandler::Awake() { Instance = this; }

// The key has to be set before InitializeSdk, which uses it.
void AppLovinAdsHandler::Start() {
  AppLovin::SetSdkKey(SDK_KEY);
  AppLovin::InitializeSdk();
  AppLovin::SetTestAdsEnabled(false);
  // The SDK's messages go to the object carrying the adapters.
  AppLovin::SetUnityAdListener("PluginManager");
}

void AppLovinAdsHandler::RequestInterstitial() {
  PluginManager* plugin = Plugin();
  if (!plugin) return;
  if (AppLovin::HasPreloadedInterstitial(InterstitialZoneID)) {
    IsPreloadingInterstitial = false;
    plugin->LoadedAd = ADS::APPLOVIN;
    Log::Info("Applovin interstial loaded");
  } else {
    // Raised before the load starts, so an answer that comes during the call itself is not
    // ignored.
    IsPreloadingInterstitial = true;
    AppLovin::PreloadInterstitial(InterstitialZoneID);
  }
}

void AppLovinAdsHandler::ShowInterstitial() {
  if (AppLovin::HasPreloadedInterstitial(InterstitialZoneID)) AppLovin::ShowInterstitial(InterstitialZoneID);
}

void AppLovinAdsHandler::RequestRewardedVideo() {
  PluginManager* plugin = Plugin();
  if (!plugin) return;
  if (AppLovin::IsIncentInterstitialReady(RewardedZoneID)) {
    IsPreloadingRewardedVideo = false;
    plugin->LoadedRewardedAd = ADS::APPLOVIN;
    Log::Info("Applovin Rewarded Ad Loaded");
  } else {
    // Same order as for interstitials: the flag first, then the load.
    IsPreloadingRewardedVideo = true;
    AppLovin::LoadRewardedInterstitial(RewardedZoneID);
  }
}

void AppLovinAdsHandler::ShowRewardedVideo() {
  if (AppLovin::IsIncentInterstitialReady(RewardedZoneID)) AppLovin::ShowRewardedInterstitial(RewardedZoneID);
}

// LOADFAILED does not say which load failed. With both flags up, the first one is taken as the
// interstitial's and lowers that flag, so the next one falls through to the rewarded video. A load
// message without its flag is ignored; a later request still finds the ad by asking the SDK.
// REWARDAPPROVED needs no flag, since it answers a show and not a load.
void AppLovinAdsHandler::onAppLovinEventReceived(const std::string& message) {
  Log::Info("AppLovin Event:::::::::::::" + message);
  PluginManager* plugin = Plugin();
  if (!plugin) return;
  if (IsPreloadingInterstitial && (message == "LOADEDINTER" || message == "LOADFAILED")) {
    IsPreloadingInterstitial = false;
    if (message == "LOADEDINTER") plugin->LoadedAd = ADS::APPLOVIN;
    else plugin->AdvanceInterstitialSource();
  } else if (IsPreloadingRewardedVideo && (message == "LOADEDREWARDED" || message == "LOADFAILED")) {
    IsPreloadingRewardedVideo = false;
    if (message == "LOADEDREWARDED") plugin->LoadedRewardedAd = ADS::APPLOVIN;
    else plugin->AdvanceRewardedSource();
  } else if (message == "REWARDAPPROVED") {
    plugin->OnRewardedVideoFinished();
  }
}
