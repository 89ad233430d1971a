#pragma once
// Facebook's Audience Network as the game's adapter uses it: an interstitial object and a
// rewarded-video object per placement, each registered with a game object, loaded, tested for a
// valid ad, shown and released. A watched rewarded video is confirmed by the network's
// server-side reward validation (succeeded or failed), which may also never answer. Callbacks
// are raised on the SDK's own thread; the handlers set them before the first load.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class GameObject;

namespace AudienceNetwork {

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  explicit InterstitialAd(std::string placementId) : placementId_(std::move(placementId)) {}
  void Register(GameObject* owner) { registered_ = owner != nullptr; }
  void LoadAd();
  bool IsValid() const { return loaded_; }
  bool Show();
  void Dispose() { loaded_ = false; }

  std::function<void()> InterstitialAdDidLoad;
  std::function<void(std::string)> InterstitialAdDidFailWithError;
  std::function<void()> InterstitialAdWillLogImpression;
  std::function<void()> InterstitialAdDidClose;

 private:
  std::string placementId_;
  bool registered_ = false;
  std::atomic<bool> loaded_{false};
};

class RewardedVideoAd : public std::enable_shared_from_this<RewardedVideoAd> {
 public:
  explicit RewardedVideoAd(std::string placementId) : placementId_(std::move(placementId)) {}
  void Register(GameObject* owner) { registered_ = owner != nullptr; }
  void LoadAd();
  bool IsValid() const { return loaded_; }
  bool Show();
  void Dispose() { loaded_ = false; }

  std::function<void()> RewardedVideoAdDidLoad;
  std::function<void(std::string)> RewardedVideoAdDidFailWithError;
  std::function<void()> RewardedVideoAdDidSucceed;  // the server validated the reward
  std::function<void()> RewardedVideoAdDidFail;     // the server refused it
  std::function<void()> RewardedVideoAdDidClose;

 private:
  std::string placementId_;
  bool registered_ = false;
  std::atomic<bool> loaded_{false};
};

}  // namespace AudienceNetwork
