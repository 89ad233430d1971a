#pragma once
// The AppLovin adapter. The SDK answers with text messages sent to this object's
// onAppLovinEventReceived; the two preloading flags tell whose load a message answers.
#include <string>

#include "platform/core/object.h"
#include "services/ads/ad_network_adapter.h"

class AppLovinAdsHandler : public AdNetworkAdapter {
 public:
  static inline Ref<AppLovinAdsHandler> Instance;
  std::string SDK_KEY;
  std::string InterstitialZoneID;
  std::string RewardedZoneID;
  bool IsPreloadingInterstitial = false;
  bool IsPreloadingRewardedVideo = false;

  void Awake() override;
  void Start() override;

  void RequestInterstitial() override;
  void ShowInterstitial() override;
  void RequestRewardedVideo() override;
  void ShowRewardedVideo() override;

  void onAppLovinEventReceived(const std::string& message);
};
