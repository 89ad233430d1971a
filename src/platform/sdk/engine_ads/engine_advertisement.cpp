/*
 * Keeps a ready flag for each placement and refills it through AdService. Initialize starts the
 * first loads, Show spends a ready ad, and the end of the showing starts the next load. All of
 * this shares one State without a lock, which works because the answers are requested on the main
 * thread.
 */
#include "platform/sdk/engine_ads/engine_advertisement.h"

#include <map>
#include <memory>

#include "platform/core/log.h"
#include "platform/sdk/ad_service/ad_service.h"

namespace {

struct State {
  bool initialized = false;
  std::map<std::string, bool> ready;
  int generation = 0;  // loads started before a reset answer nothing
};

State& S() {
  static State state;
  return state;
}

// Any name other than "rewardedVideo" counts as an interstitial.
AdKind KindOf(const std::string& placement) { return placement == "rewardedVideo" ? AdKind::Rewarded : AdKind::Interstitial; }

void LoadPlacement(const std::string& placement) {
  int generation = S().generation;
  AdService::Get().Load("engineads", KindOf(placement), AdThread::Main, [placement, generation](AdLoadResult r) {
    // A load begun at generation 0 is ignored once Reset has made it 1, so it cannot mark a
    // placement ready again.
    if (generation != S().generation) return;
    S().ready[placement] = r.loaded;
    Log::Info("Engine ads: placement " + placement + (r.loaded ? " ready" : " not filled: " + r.error));
  });
}

}  // namespace

bool EngineAdvertisement::isInitialized() { return S().initialized; }

void EngineAdvertisement::Initialize(const std::string& gameId, bool testMode) {
  if (S().initialized) return;
  S().initialized = true;
  Log::Info("Engine ads initialized for game " + gameId + (testMode ? " (test mode)" : ""));
  for (const char* placement : {"video", "rewardedVideo"}) LoadPlacement(placement);
}

bool EngineAdvertisement::IsReady(const std::string& placementId) {
  auto it = S().ready.find(placementId);
  return S().initialized && it != S().ready.end() && it->second;
}

void EngineAdvertisement::Show(const std::string& placementId, const ShowOptions& options) {
  // Copied because the answer comes later, when the caller's options may be gone.
  auto callback = options.resultCallback;
  if (!IsReady(placementId)) {
    if (callback) callback(ShowResult::Failed);
    return;
  }
  // Cleared before the request, so the same ad cannot be shown twice.
  S().ready[placementId] = false;
  int generation = S().generation;
  AdService::Get().Show("engineads", KindOf(placementId), AdThread::Main, [placementId, callback, generation](AdShowResult r) {
    // A showing cut off by Reset neither reloads nor calls back.
    if (generation != S().generation) return;
    LoadPlacement(placementId);  // the placement loads its next ad by itself
    if (!callback) return;
    // Completed becomes Finished, Closed becomes Skipped, and every other outcome Failed.
    callback(r.outcome == AdOutcome::Completed ? ShowResult::Finished
             : r.outcome == AdOutcome::Closed  ? ShowResult::Skipped
                                               : ShowResult::Failed);
  });
}

void EngineAdvertisement::Reset() {
  S().initialized = false;
  S().ready.clear();
  ++S().generation;
}
