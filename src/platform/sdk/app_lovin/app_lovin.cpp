/*
 * Tracks which ad zones are loaded and reports load and show results as text messages to a named
 * game object. Loads and shows go to AdService as "applovin" on the main thread, so the shared
 * state needs no lock. A loaded zone is stored by kind, and showing it uses it up.
 */
#include "platform/sdk/app_lovin/app_lovin.h"

#include <set>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/sdk/ad_service/ad_service.h"

namespace {

struct State {
  std::string key, listener;
  bool initialized = false;
  bool testAds = true;
  std::set<std::string> interstitials, rewarded;  // zones with an ad ready
  // Each callback remembers this number and does nothing if it has changed, which cuts off answers
  // requested before a Reset.
  int generation = 0;
};

State& S() {
  static State state;
  return state;
}

// The listener is looked up by name for each message, so it may be created or replaced at any
// time. Only the first component with the handler receives the message.
void Send(const std::string& message) {
  GameObject* target = S().listener.empty() ? nullptr : GameObject::Find(S().listener);
  if (target)
    for (auto& c : target->components())
      if (Registry::HasOp(*c, "onAppLovinEventReceived")) {
        Registry::CallByName(*c, "onAppLovinEventReceived", {Value(message)});
        return;
      }
  Log::Warning("AppLovin: nobody listens for " + message);
}

void LoadZone(const std::string& zone, AdKind kind) {
  int generation = S().generation;
  AdService::Get().Load("applovin", kind, AdThread::Main, [zone, kind, generation](AdLoadResult r) {
    if (generation != S().generation) return;
    auto& ready = kind == AdKind::Rewarded ? S().rewarded : S().interstitials;
    // A failed load removes nothing, so a zone that was already ready stays ready.
    if (r.loaded) ready.insert(zone);
    Send(!r.loaded ? "LOADFAILED" : kind == AdKind::Rewarded ? "LOADEDREWARDED" : "LOADEDINTER");
  });
}

void ShowZone(const std::string& zone, AdKind kind) {
  auto& ready = kind == AdKind::Rewarded ? S().rewarded : S().interstitials;
  // erase returns how many entries it removed: 1 for a ready zone, which is thereby used up, and 0
  // otherwise, so a second show without a new load does nothing.
  if (!ready.erase(zone)) return;
  int generation = S().generation;
  if (kind == AdKind::Interstitial) Send("DISPLAYEDINTER");
  AdService::Get().Show("applovin", kind, AdThread::Main, [kind, generation](AdShowResult r) {
    if (generation != S().generation) return;
    // The reward message goes out before the hidden one, so the listener knows of the reward when
    // the ad closes.
    if (kind == AdKind::Rewarded && r.outcome == AdOutcome::Completed) Send("REWARDAPPROVED");
    Send(kind == AdKind::Rewarded ? "HIDDENREWARDED" : "HIDDENINTER");
  });
}

}  // namespace

void AppLovin::SetSdkKey(const std::string& key) { S().key = key; }
void AppLovin::InitializeSdk() {
  S().initialized = true;
  Log::Info("AppLovin: initialized");
}
void AppLovin::SetTestAdsEnabled(bool enabled) { S().testAds = enabled; }
void AppLovin::SetUnityAdListener(const std::string& gameObjectName) { S().listener = gameObjectName; }

void AppLovin::PreloadInterstitial(const std::string& zoneId) { LoadZone(zoneId, AdKind::Interstitial); }
bool AppLovin::HasPreloadedInterstitial(const std::string& zoneId) { return S().interstitials.count(zoneId) > 0; }
void AppLovin::ShowInterstitial(const std::string& zoneId) { ShowZone(zoneId, AdKind::Interstitial); }
void AppLovin::LoadRewardedInterstitial(const std::string& zoneId) { LoadZone(zoneId, AdKind::Rewarded); }
bool AppLovin::IsIncentInterstitialReady(const std::string& zoneId) { return S().rewarded.count(zoneId) > 0; }
void AppLovin::ShowRewardedInterstitial(const std::string& zoneId) { ShowZone(zoneId, AdKind::Rewarded); }

bool AppLovin::isInitialized() { return S().initialized; }

void AppLovin::Reset() {
  // Carried over and raised, for example from 3 to 4. A plain State{} would put it back to 0, and
  // old callbacks that had captured 0 would match again.
  int generation = S().generation + 1;
  S() = State{};
  S().generation = generation;
}
