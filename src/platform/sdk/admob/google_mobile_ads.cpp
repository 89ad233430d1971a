/*
 * Maps an interstitial object and one shared rewarded-video object onto AdService requests for
 * "admob", and keeps simple state for banners. A successful load sets loaded_, Show uses it up,
 * and the answers come back on the service's worker thread, where they are raised as events. That
 * is why the flags are atomic.
 */
#include "platform/sdk/admob/google_mobile_ads.h"

#include "platform/core/log.h"
#include "platform/sdk/ad_service/ad_service.h"

namespace GoogleMobileAds {

void InterstitialAd::LoadAd(const AdRequest&) {
  // A weak reference lets the ad be destroyed while its answer is pending. The object must be
  // owned by a shared_ptr, or the lock fails and the answer is ignored.
  std::weak_ptr<InterstitialAd> self = weak_from_this();
  AdService::Get().Load("admob", AdKind::Interstitial, AdThread::Worker, [self](AdLoadResult r) {
    auto ad = self.lock();
    if (!ad) return;
    ad->loaded_ = r.loaded;
    if (r.loaded) ad->OnAdLoaded.Raise();
    else ad->OnAdFailedToLoad.Raise(r.error);
  });
}

void InterstitialAd::Show() {
  if (!loaded_) return;
  // One load pays for one showing; a second Show does nothing until another load succeeds.
  loaded_ = false;
  std::weak_ptr<InterstitialAd> self = weak_from_this();
  OnAdOpening.Raise();
  AdService::Get().Show("admob", AdKind::Interstitial, AdThread::Worker, [self](AdShowResult) {
    if (auto ad = self.lock()) ad->OnAdClosed.Raise();
  });
}

namespace {
std::shared_ptr<RewardBasedVideoAd>& Shared() {
  static std::shared_ptr<RewardBasedVideoAd> instance = std::make_shared<RewardBasedVideoAd>();
  return instance;
}
}  // namespace

std::shared_ptr<RewardBasedVideoAd> RewardBasedVideoAd::Instance() { return Shared(); }

// Answers still pending for the old object find it gone, unless someone else holds it.
void RewardBasedVideoAd::Reset() { Shared() = std::make_shared<RewardBasedVideoAd>(); }

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string&) {
  // exchange sets the flag and returns its old value in one step, so of two simultaneous calls one
  // gets false and goes on while the other returns.
  if (loaded_ || loading_.exchange(true)) return;  // one load at a time, as the SDK does
  std::weak_ptr<RewardBasedVideoAd> self = weak_from_this();
  AdService::Get().Load("admob", AdKind::Rewarded, AdThread::Worker, [self](AdLoadResult r) {
    auto ad = self.lock();
    if (!ad) return;
    ad->loaded_ = r.loaded;
    // Both flags are settled before an event is raised, so a handler for a failed load can call
    // LoadAd again at once.
    ad->loading_ = false;
    if (r.loaded) ad->OnAdLoaded.Raise();
    else ad->OnAdFailedToLoad.Raise(r.error);
  });
}

void RewardBasedVideoAd::Show() {
  if (!loaded_) return;
  loaded_ = false;
  std::weak_ptr<RewardBasedVideoAd> self = weak_from_this();
  AdService::Get().Show("admob", AdKind::Rewarded, AdThread::Worker, [self](AdShowResult r) {
    auto ad = self.lock();
    if (!ad) return;
    // The reward and the close of one showing reach the handlers subscribed when it ended.
    auto rewarded = ad->OnAdRewarded.Snapshot();
    // Taken before the reward handlers run, so one that changes the OnAdClosed subscriptions
    // doesn't affect this showing.
    auto closed = ad->OnAdClosed.Snapshot();
    if (r.outcome == AdOutcome::Completed) SdkEvent<>::RaiseTo(rewarded);
    SdkEvent<>::RaiseTo(closed);
  });
}

BannerView::BannerView(std::string id, AdSize s, int bx, int by) : size(s), x(bx), y(by), adUnitId(std::move(id)) {}
// The position isn't stored; x and y stay 0.
BannerView::BannerView(std::string id, AdSize s, AdPosition) : size(s), adUnitId(std::move(id)) {}

void BannerView::LoadAd(const AdRequest&) {
  loaded = true;
  Log::Info("AdMob banner " + std::to_string(size.width) + "x" + std::to_string(size.height) + " loaded");
}

}  // namespace GoogleMobileAds
