/*
 * Serves Vungle's calls from the shared AdService and keeps track of which placements have an ad.
 * A placement goes through loadAd, then playAd, then has to be loaded again. Each request
 * remembers the generation it started in, and its answer is dropped if Reset has run since.
 */
#include "platform/sdk/vungle/vungle.h"

#include <map>

#include "platform/core/log.h"
#include "platform/sdk/ad_service/ad_service.h"

namespace {

struct State {
  bool initialized = false;
  bool paused = false;
  std::map<std::string, bool> available;
  int generation = 0;
};

State& S() {
  static State state;
  return state;
}

// The match is case-sensitive: "MAIN_REWARDED" is rewarded, while "main_reward" counts as
// interstitial.
AdKind KindOf(const std::string& placement) {
  return placement.find("REWARD") != std::string::npos ? AdKind::Rewarded : AdKind::Interstitial;
}

}  // namespace

void Vungle::init(const std::string& appId, const std::vector<std::string>& placements) {
  int generation = S().generation;
  Log::Info("Vungle: initializing " + appId + " with " + std::to_string(placements.size()) + " placements");
  AdService::Get().Initialize("vungle", AdThread::Main, [generation] {
    if (generation != S().generation) return;
    S().initialized = true;
    onInitializeEvent.Raise();
  });
}

bool Vungle::isInitialized() { return S().initialized; }

// Looked up with find so that asking about an unknown placement does not add it to the map.
bool Vungle::isAdvertAvailable(const std::string& placementId) {
  auto it = S().available.find(placementId);
  return it != S().available.end() && it->second;
}

void Vungle::loadAd(const std::string& placementId) {
  int generation = S().generation;
  AdService::Get().Load("vungle", KindOf(placementId), AdThread::Main, [placementId, generation](AdLoadResult r) {
    if (generation != S().generation) return;
    // Stored before the event, so a handler that asks isAdvertAvailable gets the new value. A
    // failed load also clears an earlier ad.
    S().available[placementId] = r.loaded;
    adPlayableEvent.Raise(placementId, r.loaded);
  });
}

void Vungle::playAd(const std::string& placementId) {
  if (!isAdvertAvailable(placementId)) {
    Log::Warning("Vungle: no ad to play on " + placementId);
    return;
  }
  // The ad is used up before it is shown, so a second playAd is refused until another load
  // succeeds.
  S().available[placementId] = false;
  int generation = S().generation;
  AdService::Get().Show("vungle", KindOf(placementId), AdThread::Main, [placementId, generation](AdShowResult r) {
    if (generation != S().generation) return;
    AdFinishedEventArgs args;
    args.IsCompletedView = r.outcome == AdOutcome::Completed;
    onAdFinishedEvent.Raise(placementId, args);
  });
}

void Vungle::onPause() { S().paused = true; }
void Vungle::onResume() { S().paused = false; }
bool Vungle::paused() { return S().paused; }

void Vungle::Reset() {
  // The counter has to outlive the cleared state: a load begun in generation 0 finds 1 after the
  // reset and is ignored. Starting again from 0 would let it through.
  int generation = S().generation + 1;
  S() = State{};
  S().generation = generation;
  // The events are static members outside State, so their handlers must be cleared separately.
  onInitializeEvent.Clear();
  adPlayableEvent.Clear();
  onAdFinishedEvent.Clear();
}
