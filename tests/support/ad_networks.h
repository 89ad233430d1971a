#pragma once
// Test support: every ad network stand-in, the local ad service and the mediation's run-long
// cursors back to a fresh process's state.
#include "platform/sdk/ad_service/ad_service.h"
#include "platform/sdk/admob/google_mobile_ads.h"
#include "platform/sdk/app_lovin/app_lovin.h"
#include "platform/sdk/engine_ads/engine_advertisement.h"
#include "platform/sdk/iron_source/iron_source.h"
#include "platform/sdk/vungle/vungle.h"
#include "services/ads/menu_ad_handler_velmora.h"
#include "services/plugin_manager.h"

inline void ResetAdNetworks() {
  AdService::Get().Reset();
  GoogleMobileAds::RewardBasedVideoAd::Reset();
  EngineAdvertisement::Reset();
  Vungle::Reset();
  IronSource::Reset();
  AppLovin::Reset();
  MenuAdHandler_Velmora::isAdLoaded = false;
  PluginManager::RotationInterstitialAdsPreference = -1;
  PluginManager::RotationRewardedAdsPreference = -1;
}
