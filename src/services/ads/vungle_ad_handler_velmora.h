#pragma once
// The Vungle adapter: a skippable placement for interstitials and a rewarded placement, each
// loaded on request and answered by the SDK's playable event.
#include <string>

#include "platform/core/object.h"
#include "services/ads/ad_network_adapter.h"

class VungleAdHandler_Velmora : public AdNetworkAdapter {
 public:
  static inline Ref<VungleAdHandler_Velmora> Instance;
  std::string RewardedVideoPlacementID;
  std::string SkippableAdPlacementID;
  std::string appID;
  bool isInitialized = false;
  bool InterstialIsLoaded = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void Initialize();

  void RequestInterstitial() override;
  void ShowInterstitial() override;
  void RequestRewardedVideo() override;
  void ShowRewardedVideo() override;

 private:
  void OnPlayable(const std::string& placement, bool playable);
  int initializedId_ = 0, playableId_ = 0, finishedId_ = 0;
};
