#pragma once
// The ironSource adapter: interstitials loaded on request, rewarded videos that the network keeps
// loaded by itself; a close pays when a reward event came before it.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "services/ads/ad_network_adapter.h"

class IronSourceHandler : public AdNetworkAdapter {
 public:
  static inline Ref<IronSourceHandler> Instance;
  std::string App_ID;
  bool isInitialized = false;
  bool isRewardAvailable = false;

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
  std::vector<std::function<void()>> unsubscribe_;
};
