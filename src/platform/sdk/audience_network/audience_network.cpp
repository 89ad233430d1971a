/*
 * Runs one placement's interstitial and rewarded ads through AdService and turns its answers into
 * the objects' callbacks on the worker thread. LoadAd sets loaded_, and Show spends it. Each
 * pending request holds only a weak pointer, so an ad released meanwhile gets no callback; the ads
 * must be owned by a shared_ptr, or that pointer is empty from the start.
 */
#include "platform/sdk/audience_network/audience_network.h"

#include "platform/sdk/ad_service/ad_service.h"

namespace AudienceNetwork {

namespace {
// A callback that was left unset is skipped; calling an empty std::function would throw.
template <class F, class... A>
void Raise(const F& callback, A&&... args) {
  if (callback) callback(std::forward<A>(args)...);
}
}  // namespace

void InterstitialAd::LoadAd() {
  std::weak_ptr<InterstitialAd> self = weak_from_this();
  AdService::Get().Load("audiencenetwork", AdKind::Interstitial, AdThread::Worker, [self](AdLoadResult r) {
    auto ad = self.lock();
    if (!ad) return;
    // Stored before the callback is raised, so a handler can already call IsValid or Show.
    ad->loaded_ = r.loaded;
    if (r.loaded) Raise(ad->InterstitialAdDidLoad);
    else Raise(ad->InterstitialAdDidFailWithError, r.error);
  });
}

bool InterstitialAd::Show() {
  if (!loaded_) return false;
  // One load pays for one showing: a second Show returns false until another LoadAd succeeds.
  loaded_ = false;
  std::weak_ptr<InterstitialAd> self = weak_from_this();
  AdService::Get().Show("audiencenetwork", AdKind::Interstitial, AdThread::Worker, [self](AdShowResult) {
    auto ad = self.lock();
    if (!ad) return;
    Raise(ad->InterstitialAdWillLogImpression);
    Raise(ad->InterstitialAdDidClose);
  });
  // True means the showing was requested; its end is reported by the close callback.
  return true;
}

void RewardedVideoAd::LoadAd() {
  std::weak_ptr<RewardedVideoAd> self = weak_from_this();
  AdService::Get().Load("audiencenetwork", AdKind::Rewarded, AdThread::Worker, [self](AdLoadResult r) {
    auto ad = self.lock();
    if (!ad) return;
    ad->loaded_ = r.loaded;
    if (r.loaded) Raise(ad->RewardedVideoAdDidLoad);
    else Raise(ad->RewardedVideoAdDidFailWithError, r.error);
  });
}

bool RewardedVideoAd::Show() {
  if (!loaded_) return false;
  loaded_ = false;
  std::weak_ptr<RewardedVideoAd> self = weak_from_this();
  AdService::Get().Show("audiencenetwork", AdKind::Rewarded, AdThread::Worker, [self](AdShowResult r) {
    auto ad = self.lock();
    if (!ad) return;
    // A completed video with any other validation text raises neither verdict, and a video that
    // was not completed raises none either.
    if (r.outcome == AdOutcome::Completed && r.validation == "validated") Raise(ad->RewardedVideoAdDidSucceed);
    else if (r.outcome == AdOutcome::Completed && r.validation == "rejected") Raise(ad->RewardedVideoAdDidFail);
    // Raised last and for every outcome, so a verdict, if there is one, arrives before the close.
    Raise(ad->RewardedVideoAdDidClose);
  });
  return true;
}

}  // namespace AudienceNetwork
