#pragma once
// The AppLovin SDK as the game's adapter uses it: SDK key, initialization, test ads switch,
// interstitial preloads and rewarded loads per zone. Its events are text messages sent by name,
// on the main thread, to the operation "onAppLovinEventReceived" of the object named by
// SetUnityAdListener: "LOADEDINTER", "DISPLAYEDINTER", "HIDDENINTER", "LOADEDREWARDED",
// "REWARDAPPROVED", "HIDDENREWARDED" and "LOADFAILED".
#include <string>

class AppLovin {
 public:
  static void SetSdkKey(const std::string& key);
  static void InitializeSdk();
  static void SetTestAdsEnabled(bool enabled);
  static void SetUnityAdListener(const std::string& gameObjectName);

  static void PreloadInterstitial(const std::string& zoneId);
  static bool HasPreloadedInterstitial(const std::string& zoneId);
  static void ShowInterstitial(const std::string& zoneId);
  static void LoadRewardedInterstitial(const std::string& zoneId);
  static bool IsIncentInterstitialReady(const std::string& zoneId);
  static void ShowRewardedInterstitial(const std::string& zoneId);

  static bool isInitialized();
  static void Reset();  // tests
};
