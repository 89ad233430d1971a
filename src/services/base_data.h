#pragma once
// The BaseData document: this game's ad lists and policies, delays, prompts, share links and the
// required app versions. Defaults are what a document that leaves a key out means.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/services_types.h"

struct ShareData {
  std::string FacebookShare;  // also shared to Instagram
  std::string WhatsAppShare;
  std::string TwitterShare;
  template <class F> void Fields(F& f) {
    f("FacebookShare", FacebookShare);
    f("WhatsAppShare", WhatsAppShare);
    f("TwitterShare", TwitterShare);
  }
};

struct RatePopUpData {
  bool isEnabled = false;
  std::vector<int32_t> levelNumbers;
  std::string message;
  int32_t Coins = 0;
  template <class F> void Fields(F& f) {
    f("isEnabled", isEnabled);
    f("levelNumbers", levelNumbers);
    f("message", message);
    f("Coins", Coins);
  }
};

struct SharePopUpData {
  std::vector<int32_t> levelNumbers;
  std::string message;
  int32_t Coins = 0;
  template <class F> void Fields(F& f) {
    f("levelNumbers", levelNumbers);
    f("message", message);
    f("Coins", Coins);
  }
};

struct AdsDelayData {
  float AdToAdDelay = 0;          // seconds between two AdMob interstitial loads
  float LevelCompletedDelay = 0;  // wait before the level-completed interstitial
  float LevelFailedDelay = 0;     // wait before the level-failed interstitial
  // Seconds of play at least between two interstitials of any network, the start-up menu ad
  // included: the ad a player sees is never followed soon by another.
  int InterstitialGapSeconds = 120;
  template <class F> void Fields(F& f) {
    f("AdToAdDelay", AdToAdDelay);
    f("LevelCompletedDelay", LevelCompletedDelay);
    f("LevelFailedDelay", LevelFailedDelay);
    f("InterstitialGapSeconds", InterstitialGapSeconds);
  }
};

struct VersionData {
  std::string armv7;  // required on ARM devices
  std::string x86;    // required on x86 devices
  template <class F> void Fields(F& f) {
    f("armv7", armv7);
    f("x86", x86);
  }
};

struct BaseData {
  ADSHOWINGTYPE InterstitialAdsShowingType = ADSHOWINGTYPE::ROTATIONAL;
  ADSHOWINGTYPE RewardedAdsShowingType = ADSHOWINGTYPE::ROTATIONAL;
  int32_t BackupRotationalInterstitialAdsCount = 0;
  int32_t BackupRotationalRewardedAdsCount = 0;
  std::vector<ADS> MenuAds;
  std::vector<ADS> VideoAds;
  std::vector<ADS> RewardVideoAds;
  std::vector<ADS> InterstitialAds;
  ShareData Share;
  RatePopUpData RatePopUp;
  SharePopUpData SharePopUp;
  AdsDelayData AdsDelay;
  bool isBannerAdAvailable = false;
  bool isMiniBannerAdAvailable = false;
  std::optional<VersionData> version;  // no required version when absent

  template <class F> void Fields(F& f) {
    f("InterstitialAdsShowingType", InterstitialAdsShowingType);
    f("RewardedAdsShowingType", RewardedAdsShowingType);
    f("BackupRotationalInterstitialAdsCount", BackupRotationalInterstitialAdsCount);
    f("BackupRotationalRewardedAdsCount", BackupRotationalRewardedAdsCount);
    f("MenuAds", MenuAds);
    f("VideoAds", VideoAds);
    f("RewardVideoAds", RewardVideoAds);
    f("InterstitialAds", InterstitialAds);
    f.Object("Share", Share);
    f.Object("RatePopUp", RatePopUp);
    f.Object("SharePopUp", SharePopUp);
    f.Object("AdsDelay", AdsDelay);
    f("isBannerAdAvailable", isBannerAdAvailable);
    f("isMiniBannerAdAvailable", isMiniBannerAdAvailable);
    f.Object("version", version);
  }
};
