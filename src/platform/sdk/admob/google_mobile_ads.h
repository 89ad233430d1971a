#pragma once
// The AdMob SDK as the game's adapter uses it: the interstitial object, the shared rewarded-video
// object and banners. Like the phone SDK it raises its events on a thread of its own, never on
// the game's main thread; handlers hand their work to the main thread themselves.
#include <atomic>
#include <memory>
#include <string>

#include "platform/sdk/ad_service/sdk_event.h"

namespace GoogleMobileAds {

struct AdRequest {};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  explicit InterstitialAd(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return loaded_; }
  void Show();
  const std::string& adUnitId() const { return adUnitId_; }

  SdkEvent<> OnAdLoaded;
  SdkEvent<std::string> OnAdFailedToLoad;
  SdkEvent<> OnAdOpening;
  SdkEvent<> OnAdClosed;

 private:
  std::string adUnitId_;
  std::atomic<bool> loaded_{false};
};

class RewardBasedVideoAd : public std::enable_shared_from_this<RewardBasedVideoAd> {
 public:
  static std::shared_ptr<RewardBasedVideoAd> Instance();
  static void Reset();  // tests: a fresh shared object
  void LoadAd(const AdRequest& request, const std::string& adUnitId);
  bool IsLoaded() const { return loaded_; }
  void Show();

  SdkEvent<> OnAdLoaded;
  SdkEvent<std::string> OnAdFailedToLoad;
  SdkEvent<> OnAdOpening;
  SdkEvent<> OnAdRewarded;
  SdkEvent<> OnAdClosed;

 private:
  std::atomic<bool> loaded_{false};
  std::atomic<bool> loading_{false};
};

struct AdSize {
  int width = 0, height = 0;
};
enum class AdPosition { Top, Bottom };

// A banner drawn by the SDK over the game; the desktop only keeps its state.
class BannerView {
 public:
  BannerView(std::string adUnitId, AdSize size, int x, int y);
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  void LoadAd(const AdRequest& request);
  void Show() { shown = true; }
  void Hide() { shown = false; }
  bool shown = false;
  bool loaded = false;
  AdSize size;
  int x = 0, y = 0;
  std::string adUnitId;
};

}  // namespace GoogleMobileAds
