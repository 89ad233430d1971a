/*
 * Connects IronSource's global events to the façade. Start subscribes and keeps an undo action for
 * each subscription; OnDestroy runs them all. Interstitials are loaded on request and answered by
 * the ready and failed events, while rewarded videos are only checked for availability. A reward
 * event merely sets a flag, and the close event turns that flag into the one outcome the façade
 * hears.
 */
#include "services/ads/iron_source_handler.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/sdk/iron_source/iron_source.h"
#include "services/plugin_manager.h"

namespace {
const bool registered = [] {
  Registry::Class<IronSourceHandler>("IronSourceHandler")
      .Static("Instance", &IronSourceHandler::Instance)
      .Field("isInitialized", &IronSourceHandler::isInitialized)
      .Field("isRewardAvailable", &IronSourceHandler::isRewardAvailable);
  return true;
}();

// Returns the matching unsubscribe action, so the caller need not keep the event and its id side
// by side. The event is captured by reference and must outlive the action, as IronSource's own
// events do.
template <class Event, class Handler>
std::function<void()> Subscribe(Event& event, Handler handler) {
  int id = event.Subscribe(std::move(handler));
  return [&event, id] { event.Unsubscribe(id); };
}
}  // namespace

void IronSourceHandler::Awake() { Instance = this; }

void IronSourceHandler::Start() {
  Ref<IronSourceHandler> self(this);
  // Looks the façade up at each event, since a pointer taken in Start could be stale by then.
  auto plugin = [] { return PluginManager::Instance.get(); };
  unsubscribe_.push_back(Subscribe(IronSource::onInterstitialAdReadyEvent, [self, plugin] {
    if (!self || !plugin()) return;
    Log::Info("IronSource Request Loaded");
    plugin()->LoadedAd = ADS::IRONSOURCE;
  }));
  unsubscribe_.push_back(Subscribe(IronSource::onInterstitialAdLoadFailedEvent, [self, plugin](std::string) {
    if (!self || !plugin()) return;
    Log::Info("IronSource Request Failed");
    plugin()->AdvanceInterstitialSource();
  }));
  // Nothing is paid yet: the reward is only noted, and the payout waits until the video is closed
  // and the game is back in front.
  unsubscribe_.push_back(Subscribe(IronSource::onRewardedVideoAdRewardedEvent, [self](std::string) {
    if (self) self->isRewardAvailable = true;
  }));
  unsubscribe_.push_back(Subscribe(IronSource::onRewardedVideoAdClosedEvent, [self, plugin] {
    if (!self || !plugin()) return;
    if (self->isRewardAvailable) {
      // Lowered before reporting, so the next video starts without a reward and closing it early
      // pays nothing.
      self->isRewardAvailable = false;
      plugin()->OnRewardedVideoFinished();
    } else {
      plugin()->OnRewardVideoMiddleClosed();
    }
  }));
  // Show succeeded / failed, clicks, opens, closes of interstitials and the rewarded video's
  // opened, started, ended, availability and show-failed events need nothing from the game.
}

// The events belong to the SDK and outlive this adapter, so its handlers have to be removed.
// Emptying the list keeps a repeated call from unsubscribing twice.
void IronSourceHandler::OnDestroy() {
  for (auto& undo : unsubscribe_) undo();
  unsubscribe_.clear();
}

void IronSourceHandler::OnApplicationPause(bool paused) { IronSource::onApplicationPause(paused); }

// Names both ad formats to the SDK. The flag is set as soon as the calls return, without waiting
// for an answer.
void IronSourceHandler::Initialize() {
  IronSource::init(App_ID, {IronSource::REWARDED_VIDEO, IronSource::INTERSTITIAL});
  IronSource::validateIntegration();
  isInitialized = true;
}

void IronSourceHandler::RequestInterstitial() {
  PluginManager* plugin = Online();
  if (!plugin) return;
  if (IronSource::isInterstitialReady()) {
    plugin->LoadedAd = ADS::IRONSOURCE;
    Log::Info("Ironsource interstial loaded");
  } else {
    // The outcome comes through the ready or failed event subscribed in Start; without that
    // subscription the façade would get no answer.
    IronSource::loadInterstitial();
  }
}

void IronSourceHandler::ShowInterstitial() {
  if (IronSource::isInterstitialReady()) IronSource::showInterstitial();
}

// No load is started for rewarded videos, so an unavailable one is a failure right away and the
// next source gets its turn.
void IronSourceHandler::RequestRewardedVideo() {
  PluginManager* plugin = Plugin();
  if (!plugin) return;
  if (IronSource::isRewardedVideoAvailable()) {
    plugin->LoadedRewardedAd = ADS::IRONSOURCE;
    Log::Info("Ironsource Rewarded Ad Loaded");
  } else {
    Log::Info("Ironsource Rewarded Ad Failed");
    plugin->AdvanceRewardedSource();
  }
}

void IronSourceHandler::ShowRewardedVideo() {
  if (IronSource::isRewardedVideoAvailable()) IronSource::showRewardedVideo();
}
