/*
 * Drives one interstitial and one rewarded unit through AdService and reports each step as an
 * event. Interstitials load only when the caller asks, while the rewarded unit loads at init and
 * again after each showing. Both keep their state in one unlocked State, used from the main thread
 * where the answers are requested.
 */
#include "platform/sdk/iron_source/iron_source.h"

#include "platform/core/log.h"
#include "platform/sdk/ad_service/ad_service.h"

namespace {

struct State {
  bool initialized = false;
  bool paused = false;
  bool interstitialReady = false;
  bool rewardedAvailable = false;
  // Each request remembers this number, and its answer is dropped if Reset has raised it since.
  int generation = 0;
};

State& S() {
  static State state;
  return state;
}

// The rewarded unit keeps one video ready by itself.
void LoadRewarded() {
  int generation = S().generation;
  AdService::Get().Load("ironsource", AdKind::Rewarded, AdThread::Main, [generation](AdLoadResult r) {
    if (generation != S().generation) return;
    // Only a change is announced: a failed load while no video is available raises nothing.
    bool changed = S().rewardedAvailable != r.loaded;
    S().rewardedAvailable = r.loaded;
    if (changed) IronSource::onRewardedVideoAvailabilityChangedEvent.Raise(r.loaded);
  });
}

}  // namespace

void IronSource::init(const std::string& appKey, const std::vector<std::string>& adUnits) {
  // A second init is ignored as a whole, including any units it names.
  if (S().initialized) return;
  S().initialized = true;
  Log::Info("ironSource: initialized " + appKey + " for " + std::to_string(adUnits.size()) + " units");
  for (const auto& unit : adUnits)
    if (unit == REWARDED_VIDEO) LoadRewarded();
}

void IronSource::validateIntegration() { Log::Info("ironSource: integration valid"); }

bool IronSource::isInterstitialReady() { return S().interstitialReady; }

void IronSource::loadInterstitial() {
  int generation = S().generation;
  AdService::Get().Load("ironsource", AdKind::Interstitial, AdThread::Main, [generation](AdLoadResult r) {
    if (generation != S().generation) return;
    // Set before the event, so a handler can show the ad at once.
    S().interstitialReady = r.loaded;
    if (r.loaded) onInterstitialAdReadyEvent.Raise();
    else onInterstitialAdLoadFailedEvent.Raise(r.error);
  });
}

void IronSource::showInterstitial() {
  if (!S().interstitialReady) {
    // Raised inside the call itself, unlike the failure below, which comes with the service's
    // answer.
    onInterstitialAdShowFailedEvent.Raise("No ad ready");
    return;
  }
  // Cleared before the opened event, so a handler that calls showInterstitial again is refused
  // instead of starting a second showing.
  S().interstitialReady = false;
  int generation = S().generation;
  onInterstitialAdOpenedEvent.Raise();
  AdService::Get().Show("ironsource", AdKind::Interstitial, AdThread::Main, [generation](AdShowResult r) {
    if (generation != S().generation) return;
    // A failed showing ends here with no closed event, although the opened event was already
    // raised.
    if (r.outcome == AdOutcome::Failed) {
      onInterstitialAdShowFailedEvent.Raise("Show failed");
      return;
    }
    onInterstitialAdShowSucceededEvent.Raise();
    onInterstitialAdClosedEvent.Raise();
  });
}

bool IronSource::isRewardedVideoAvailable() { return S().rewardedAvailable; }

void IronSource::showRewardedVideo() {
  if (!S().rewardedAvailable) {
    onRewardedVideoAdShowFailedEvent.Raise("No ad available");
    return;
  }
  S().rewardedAvailable = false;
  // Announces the video as spent. The load after the showing then counts as a change, and
  // listeners hear true again.
  onRewardedVideoAvailabilityChangedEvent.Raise(false);
  int generation = S().generation;
  onRewardedVideoAdOpenedEvent.Raise();
  onRewardedVideoAdStartedEvent.Raise();
  AdService::Get().Show("ironsource", AdKind::Rewarded, AdThread::Main, [generation](AdShowResult r) {
    if (generation != S().generation) return;
    if (r.outcome == AdOutcome::Failed) {
      onRewardedVideoAdShowFailedEvent.Raise("Show failed");
    } else {
      // A video closed early skips ended and rewarded and raises only closed. After a full one the
      // reward comes before the close, so a close handler can tell whether it was earned.
      if (r.outcome == AdOutcome::Completed) {
        onRewardedVideoAdEndedEvent.Raise();
        onRewardedVideoAdRewardedEvent.Raise("DefaultRewardedVideo");
      }
      onRewardedVideoAdClosedEvent.Raise();
    }
    // Runs after failures too, or the unit would stay empty.
    LoadRewarded();
  });
}

void IronSource::onApplicationPause(bool paused) { S().paused = paused; }
bool IronSource::paused() { return S().paused; }

void IronSource::Reset() {
  // Carried over the fresh State, which would restart at 0: from generation 0 it becomes 1, so
  // answers still on their way do not match.
  int generation = S().generation + 1;
  S() = State{};
  S().generation = generation;
  // Three groups, because events without an argument, with a text and with a bool have different
  // types and cannot share one list.
  for (auto* e : {&onInterstitialAdReadyEvent, &onInterstitialAdShowSucceededEvent, &onInterstitialAdClickedEvent,
                  &onInterstitialAdOpenedEvent, &onInterstitialAdClosedEvent, &onRewardedVideoAdOpenedEvent,
                  &onRewardedVideoAdStartedEvent, &onRewardedVideoAdEndedEvent, &onRewardedVideoAdClosedEvent})
    e->Clear();
  for (auto* e : {&onInterstitialAdLoadFailedEvent, &onInterstitialAdShowFailedEvent, &onRewardedVideoAdRewardedEvent,
                  &onRewardedVideoAdShowFailedEvent})
    e->Clear();
  onRewardedVideoAvailabilityChangedEvent.Clear();
}
