#pragma once
// The engine vendor's ad network: its placements load by themselves once it is initialized (when
// the game's first scene is being loaded), so a request only tests whether one is ready.
#include <string>

#include "platform/core/object.h"
#include "services/ads/ad_network_adapter.h"

class EngineAdsHandler_Velmora : public AdNetworkAdapter {
 public:
  static inline Ref<EngineAdsHandler_Velmora> Instance;
  static inline const char* REWARDED_VIDEO = "rewardedVideo";
  static inline const char* SKIPPABLE_VIDEO = "video";
  std::string AdID;
  bool testMode = false;
  bool isIntialized = false;

  void Awake() override;
  void Initialize();

  void RequestInterstitial() override;
  void ShowInterstitial() override;
  void RequestRewardedVideo() override;
  void ShowRewardedVideo() override;
};
