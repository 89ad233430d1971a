#pragma once
// The ironSource SDK as the game's adapter uses it: initialize for the rewarded-video and
// interstitial units, load and show interstitials (ready / load-failed / show and close events),
// and rewarded videos that load by themselves (availability, rewarded and closed events). The
// application's pause state is passed in. Events are raised on the main thread.
#include <string>
#include <vector>

#include "platform/sdk/ad_service/sdk_event.h"

class IronSource {
 public:
  static inline const char* REWARDED_VIDEO = "rewardedvideo";
  static inline const char* INTERSTITIAL = "interstitial";

  static void init(const std::string& appKey, const std::vector<std::string>& adUnits);
  static void validateIntegration();
  static bool isInterstitialReady();
  static void loadInterstitial();
  static void showInterstitial();
  static bool isRewardedVideoAvailable();
  static void showRewardedVideo();
  static void onApplicationPause(bool paused);
  static bool paused();
  static void Reset();  // tests

  static inline SdkEvent<> onInterstitialAdReadyEvent;
  static inline SdkEvent<std::string> onInterstitialAdLoadFailedEvent;
  static inline SdkEvent<> onInterstitialAdShowSucceededEvent;
  static inline SdkEvent<std::string> onInterstitialAdShowFailedEvent;
  static inline SdkEvent<> onInterstitialAdClickedEvent;
  static inline SdkEvent<> onInterstitialAdOpenedEvent;
  static inline SdkEvent<> onInterstitialAdClosedEvent;

  static inline SdkEvent<> onRewardedVideoAdOpenedEvent;
  static inline SdkEvent<> onRewardedVideoAdStartedEvent;
  static inline SdkEvent<> onRewardedVideoAdEndedEvent;
  static inline SdkEvent<std::string> onRewardedVideoAdRewardedEvent;  // the placement's name
  static inline SdkEvent<> onRewardedVideoAdClosedEvent;
  static inline SdkEvent<bool> onRewardedVideoAvailabilityChangedEvent;
  static inline SdkEvent<std::string> onRewardedVideoAdShowFailedEvent;
};
