#pragma once
// The Audience Network adapter. Its callbacks arrive on the SDK's thread and are queued to the
// main thread; a rewarded video pays only on the network's server-side validation.
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "services/ads/ad_network_adapter.h"

namespace AudienceNetwork {
class InterstitialAd;
class RewardedVideoAd;
}  // namespace AudienceNetwork

class FacebookAdsHandler : public AdNetworkAdapter {
 public:
  static inline Ref<FacebookAdsHandler> Instance;
  std::shared_ptr<AudienceNetwork::InterstitialAd> interstitialAd;
  std::shared_ptr<AudienceNetwork::RewardedVideoAd> rewardedVideoAd;
  std::string interstitial_placement_id;
  std::string rewarded_placement_id;
  bool isLoaded = false;
  bool isRewardedLoaded = false;
  bool didClose = false;

  void Awake() override;
  void OnDestroy() override;
  void Initialize();

  void RequestInterstitial() override;
  void ShowInterstitial() override;
  void RequestRewardedVideo() override;
  void ShowRewardedVideo() override;

 private:
  bool rewardReported_ = false;  // the showing video's outcome went to the façade
};
