#pragma once
// The AdMob adapter: the start-up menu interstitial and the game's interstitials (held back by
// the ad-to-ad delay), rewarded videos and the banners offered to screens. AdMob raises its
// events on its own thread; each handler's work is queued to the main thread.
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "services/ads/ad_network_adapter.h"

namespace GoogleMobileAds {
class InterstitialAd;
class RewardBasedVideoAd;
class BannerView;
}  // namespace GoogleMobileAds

class AdmobHandler_Velmora : public AdNetworkAdapter {
 public:
  enum class RequestPage { Menu_Page = 0, Game_Page = 1 };

  static inline Ref<AdmobHandler_Velmora> Instance;
  bool isIntialized = false;
  std::string appID;
  std::string InterstitialAdID;
  std::string rewardedVideoAdID;
  std::string BannerAdId;
  std::shared_ptr<GoogleMobileAds::InterstitialAd> interstitial;
  std::shared_ptr<GoogleMobileAds::BannerView> bannerView;
  std::shared_ptr<GoogleMobileAds::BannerView> MiniBannerView;
  std::shared_ptr<GoogleMobileAds::RewardBasedVideoAd> rewardBasedVideo;

  void Awake() override;
  void Start() override;

  void Initialize();
  void RequestInterstitial(RequestPage page);
  bool IsInterstitialLoaded() const;
  void ShowInterstialAd();

  void RequestInterstitial() override { RequestInterstitial(RequestPage::Game_Page); }
  void ShowInterstitial() override;
  void RequestRewardedVideo() override;
  void ShowRewardedVideo() override;

  void ShowBannerView();
  void HideBannerView();
  void ShowMiniBannerView();
  void HideMiniBannerView();
  bool IsBannerAdAvailable() const;
  bool IsMiniBannerAdAvailable() const;

 private:
  void SubscribeInterstitial();
  void UnsubscribeInterstitial();
  void OnInterstitialLoaded();
  void OnInterstitialFailed();
  void OnInterstitialClosed();
  void SubscribeRewardedLoad();
  void UnsubscribeRewardedLoad();
  void UnsubscribeRewardedShow();
  void OnRewardedLoaded();
  void OnRewardedFailed();
  void OnRewarded();
  void OnRewardedClosed();

  int loadedId_ = 0, failedId_ = 0, closedId_ = 0;
  int rewardedLoadedId_ = 0, rewardedFailedId_ = 0, rewardedId_ = 0, rewardedClosedId_ = 0;
};
