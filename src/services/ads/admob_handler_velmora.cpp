/*
 * Serves interstitials, rewarded videos and banners through AdMob and writes the outcome into the
 * façade. A request subscribes to the load events and starts a load; the queued handler then drops
 * its subscriptions and either fills the loaded slot or moves the façade on to its next source.
 * Showing works the same way with the close and reward events. The subscription ids are the shared
 * state: 0 means not subscribed, so repeated requests never stack handlers. The scene's build
 * index decides whether an interstitial event belongs to the start-up or to the game.
 */
#include "services/ads/admob_handler_velmora.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/sdk/admob/google_mobile_ads.h"
#include "services/ads/menu_ad_handler_velmora.h"
#include "services/game_data_handler.h"
#include "services/social/google_play_games_handler.h"
#include "services/main_thread.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"

namespace {

// Static initialisation runs the lambda, so the class registers itself without a call from
// anywhere; the bool exists only to trigger it.
const bool registered = [] {
  Registry::Class<AdmobHandler_Velmora>("AdmobHandler_Velmora")
      .Static("Instance", &AdmobHandler_Velmora::Instance)
      .Field("isIntialized", &AdmobHandler_Velmora::isIntialized)
      .Field("InterstitialAdID", &AdmobHandler_Velmora::InterstitialAdID)
      .Field("rewardedVideoAdID", &AdmobHandler_Velmora::rewardedVideoAdID)
      .Op("Initialize", &AdmobHandler_Velmora::Initialize)
      .Op("IsInterstitialLoaded", &AdmobHandler_Velmora::IsInterstitialLoaded)
      .Op("ShowBannerView", &AdmobHandler_Velmora::ShowBannerView)
      .Op("HideBannerView", &AdmobHandler_Velmora::HideBannerView)
      .Op("ShowMiniBannerView", &AdmobHandler_Velmora::ShowMiniBannerView)
      .Op("HideMiniBannerView", &AdmobHandler_Velmora::HideMiniBannerView);
  return true;
}();

// Without an active scene the result is -1, which equals neither 0 nor 1, so the start-up branches
// of the handlers are not taken.
int ActiveBuildIndex() {
  Scene* scene = SceneManager::GetActiveScene();
  return scene ? scene->buildIndex() : -1;
}

// Null until the server data handler exists and holds its data. Callers fetch the pointer anew in
// each call and do not keep it, so they read the current configuration.
const BaseData* Configuration() {
  auto* data = ServerDataHandler::Instance.get();
  return data && data->BaseData ? &*data->BaseData : nullptr;
}

// An SDK-thread event handler: the work runs on the main thread, if the adapter is still there.
template <class... A>
std::function<void(A...)> OnMainThread(Ref<AdmobHandler_Velmora> self, void (AdmobHandler_Velmora::*work)()) {
  // The event's arguments, such as a load error's text, are dropped here; the handlers need only
  // the fact that the event happened. The reference is tested inside the queued call because the
  // adapter can go away between the event and its turn on the main thread.
  return [self, work](A...) {
    MainThread::Call([self, work] {
      if (auto* adapter = self.get()) (adapter->*work)();
    });
  };
}

}  // namespace

void AdmobHandler_Velmora::Awake() { Instance = this; }

void AdmobHandler_Velmora::Start() { rewardBasedVideo = GoogleMobileAds::RewardBasedVideoAd::Instance(); }

// Creates the interstitial object once, so a second call keeps the existing one and its
// subscriptions. A menu ad is preloaded only when AdMob is first in the menu list; in a later
// position it is not requested from here.
void AdmobHandler_Velmora::Initialize() {
  if (!interstitial) interstitial = std::make_shared<GoogleMobileAds::InterstitialAd>(InterstitialAdID);
  const BaseData* c = Configuration();
  if (c && !c->MenuAds.empty() && c->MenuAds[0] == ADS::ADMOB) RequestInterstitial(RequestPage::Menu_Page);
}

bool AdmobHandler_Velmora::IsInterstitialLoaded() const { return interstitial && interstitial->IsLoaded(); }

// Needs an existing interstitial. The guard covers a second request made while a load is still
// pending: subscribing again would overwrite the stored ids, and the first pair of handlers could
// no longer be removed.
void AdmobHandler_Velmora::SubscribeInterstitial() {
  if (loadedId_) return;
  Ref<AdmobHandler_Velmora> self(this);
  loadedId_ = interstitial->OnAdLoaded.Subscribe(OnMainThread<>(self, &AdmobHandler_Velmora::OnInterstitialLoaded));
  failedId_ = interstitial->OnAdFailedToLoad.Subscribe(
      OnMainThread<std::string>(self, &AdmobHandler_Velmora::OnInterstitialFailed));
}

// Both ids go back to 0 together, because SubscribeInterstitial tests only loadedId_ to decide for
// the pair.
void AdmobHandler_Velmora::UnsubscribeInterstitial() {
  if (!interstitial) return;
  interstitial->OnAdLoaded.Unsubscribe(loadedId_);
  interstitial->OnAdFailedToLoad.Unsubscribe(failedId_);
  loadedId_ = failedId_ = 0;
}

// The menu page just starts a load when none is ready. The game page also honours the ad-to-ad
// delay and must end in a filled slot, a pending load or a step to the next source, or the façade
// would wait for nothing.
void AdmobHandler_Velmora::RequestInterstitial(RequestPage page) {
  PluginManager* plugin = Online();
  if (!plugin) return;
  if (!interstitial) {
    // Only the start-up creates the interstitial object; without it this network has nothing.
    Log::Warning("Admob Request Skipped: AdMob is not initialized");
    // Only a game request walks the façade's interstitial list, so a skipped menu request leaves
    // that list where it is.
    if (page == RequestPage::Game_Page) plugin->AdvanceInterstitialSource();
    return;
  }
  if (page == RequestPage::Menu_Page) {
    if (interstitial->IsLoaded()) return;
    SubscribeInterstitial();
    interstitial->LoadAd({});
    return;
  }
  const BaseData* c = Configuration();
  float delay = c ? c->AdsDelay.AdToAdDelay : 0;
  // The comparison is strict: with a delay of 30, a lastShown of 30 is still held back and 30.5
  // goes through. Without configuration the delay is 0, and a lastShown of exactly 0 is held back
  // too.
  if (plugin->lastShown > delay) {
    if (interstitial->IsLoaded()) {
      Log::Info("Admob Request Loaded");
      plugin->LoadedAd = ADS::ADMOB;
    } else {
      SubscribeInterstitial();
      interstitial->LoadAd({});
    }
  } else {
    Log::Info("Admob Request Still In Delay Time");
    plugin->AdvanceInterstitialSource();
  }
}

// In the scene with build index 0 the first answer also ends AdMob's start-up, which is reported
// to the façade before the slot is filled. The flag is set even when there is no façade to tell.
void AdmobHandler_Velmora::OnInterstitialLoaded() {
  UnsubscribeInterstitial();
  PluginManager* plugin = Plugin();
  if (ActiveBuildIndex() == 0) {
    isIntialized = true;
    if (plugin) plugin->OnAdmobInitialized();
  }
  if (!plugin) return;
  plugin->lastShown = 0;
  Log::Info("Admob Request Loaded");
  plugin->LoadedAd = ADS::ADMOB;
}

// During start-up a failure counts as an answer just like a load: isIntialized then means that
// AdMob has replied, not that an ad is ready. The interstitial list advances only in other scenes.
void AdmobHandler_Velmora::OnInterstitialFailed() {
  UnsubscribeInterstitial();
  Log::Info("Admob Request Failed");
  PluginManager* plugin = Plugin();
  if (ActiveBuildIndex() == 0) {
    isIntialized = true;
    if (plugin) plugin->OnAdmobInitialized();
  } else if (plugin) {
    plugin->AdvanceInterstitialSource();
  }
}

void AdmobHandler_Velmora::ShowInterstitial() {
  if (IsInterstitialLoaded()) ShowInterstialAd();
}

// Does not test whether an ad is loaded; ShowInterstitial does that first, and a direct caller has
// to do it as well. The close handler is added once, even if this is called again before the ad
// closes.
void AdmobHandler_Velmora::ShowInterstialAd() {
  if (!interstitial) return;
  if (!closedId_)
    closedId_ = interstitial->OnAdClosed.Subscribe(OnMainThread<>(Ref<AdmobHandler_Velmora>(this), &AdmobHandler_Velmora::OnInterstitialClosed));
  interstitial->Show();
}

// Unsubscribes first, so the next show can subscribe afresh. In a scene other than build index 1
// nothing more happens.
void AdmobHandler_Velmora::OnInterstitialClosed() {
  if (interstitial) interstitial->OnAdClosed.Unsubscribe(closedId_);
  closedId_ = 0;
  // The start-up menu ad closed: the road goes on to the game's first scene.
  if (ActiveBuildIndex() == 1) {
    // The cloud-data path of the start-up reads the device's record itself.
    if (GameDataHandler::Instance && !GooglePlayGamesHandler::CloudRestorePending())
      GameDataHandler::Instance->NoInternetLoadGameData();
    // Comes after the device's record is read, and runs whether or not that read took place, so
    // the player is not left in the menu scene.
    MenuAdHandler_Velmora::LoadGameScene();
  }
}

// --- rewarded videos ---------------------------------------------------------------------------

void AdmobHandler_Velmora::SubscribeRewardedLoad() {
  // One id again stands for the pair, as with the interstitial handlers.
  if (rewardedLoadedId_) return;
  Ref<AdmobHandler_Velmora> self(this);
  rewardedLoadedId_ = rewardBasedVideo->OnAdLoaded.Subscribe(OnMainThread<>(self, &AdmobHandler_Velmora::OnRewardedLoaded));
  rewardedFailedId_ =
      rewardBasedVideo->OnAdFailedToLoad.Subscribe(OnMainThread<std::string>(self, &AdmobHandler_Velmora::OnRewardedFailed));
}

void AdmobHandler_Velmora::UnsubscribeRewardedLoad() {
  if (!rewardBasedVideo) return;
  rewardBasedVideo->OnAdLoaded.Unsubscribe(rewardedLoadedId_);
  rewardBasedVideo->OnAdFailedToLoad.Unsubscribe(rewardedFailedId_);
  rewardedLoadedId_ = rewardedFailedId_ = 0;
}

// Fetches the SDK's shared video object itself if Start has not done so yet. When a video is
// already loaded the slot is filled at once and the load handlers stay subscribed; the guard keeps
// the next request from adding more.
void AdmobHandler_Velmora::RequestRewardedVideo() {
  if (!rewardBasedVideo) rewardBasedVideo = GoogleMobileAds::RewardBasedVideoAd::Instance();
  SubscribeRewardedLoad();
  if (rewardBasedVideo->IsLoaded()) {
    Log::Info("Admob Rewarded Video Request Loaded");
    if (PluginManager* plugin = Plugin()) plugin->LoadedRewardedAd = ADS::ADMOB;
  } else {
    rewardBasedVideo->LoadAd({}, rewardedVideoAdID);
  }
}

void AdmobHandler_Velmora::OnRewardedLoaded() {
  UnsubscribeRewardedLoad();
  Log::Info("Admob Rewarded Video Request Loaded");
  if (PluginManager* plugin = Plugin()) plugin->LoadedRewardedAd = ADS::ADMOB;
}

// Unsubscribes before advancing, because a new request may reach this adapter again and must be
// able to subscribe.
void AdmobHandler_Velmora::OnRewardedFailed() {
  UnsubscribeRewardedLoad();
  Log::Info("Admob Rewarded Video Request Failed");
  if (PluginManager* plugin = Plugin()) plugin->AdvanceRewardedSource();
}

// Listens for both outcomes before showing, so neither can be missed. Each id has its own guard,
// and a repeated call adds no second handler.
void AdmobHandler_Velmora::ShowRewardedVideo() {
  if (!rewardBasedVideo) return;
  Ref<AdmobHandler_Velmora> self(this);
  if (!rewardedId_) rewardedId_ = rewardBasedVideo->OnAdRewarded.Subscribe(OnMainThread<>(self, &AdmobHandler_Velmora::OnRewarded));
  if (!rewardedClosedId_)
    rewardedClosedId_ = rewardBasedVideo->OnAdClosed.Subscribe(OnMainThread<>(self, &AdmobHandler_Velmora::OnRewardedClosed));
  rewardBasedVideo->Show();
}

void AdmobHandler_Velmora::UnsubscribeRewardedShow() {
  if (!rewardBasedVideo) return;
  rewardBasedVideo->OnAdRewarded.Unsubscribe(rewardedId_);
  rewardBasedVideo->OnAdClosed.Unsubscribe(rewardedClosedId_);
  rewardedId_ = rewardedClosedId_ = 0;
}

// Dropping both handlers here means that a close raised after this has run reports no second
// outcome for the same video.
void AdmobHandler_Velmora::OnRewarded() {
  UnsubscribeRewardedShow();
  if (PluginManager* plugin = Plugin()) plugin->OnRewardedVideoFinished();
}

// Reached when no reward has removed this handler first, so the close counts as an early one. The
// next video is requested here; after a reward that request is left to the façade's finished path.
void AdmobHandler_Velmora::OnRewardedClosed() {
  UnsubscribeRewardedShow();
  if (PluginManager* plugin = Plugin()) {
    plugin->RequestRewardedVideoAd();
    plugin->OnRewardVideoMiddleClosed();
  }
}

// --- banners -----------------------------------------------------------------------------------

bool AdmobHandler_Velmora::IsBannerAdAvailable() const {
  const BaseData* c = Configuration();
  return Online() && c && c->isBannerAdAvailable;
}

bool AdmobHandler_Velmora::IsMiniBannerAdAvailable() const {
  const BaseData* c = Configuration();
  return Online() && c && c->isMiniBannerAdAvailable;
}

// The view is created and loaded on the first permitted show, then reused. The availability test
// guards showing only: if the flag turns off while a banner is visible, it stays until
// HideBannerView.
void AdmobHandler_Velmora::ShowBannerView() {
  if (!IsBannerAdAvailable()) return;
  if (!bannerView) {
    bannerView = std::make_shared<GoogleMobileAds::BannerView>(BannerAdId, GoogleMobileAds::AdSize{300, 250}, 20000, 55);
    bannerView->LoadAd({});
  }
  bannerView->Show();
}

// Hiding keeps the view, so the next show needs no new load from here.
void AdmobHandler_Velmora::HideBannerView() {
  if (bannerView) bannerView->Hide();
}

// Shares BannerAdId with the larger banner but keeps its own view, so the two are shown and hidden
// independently.
void AdmobHandler_Velmora::ShowMiniBannerView() {
  if (!IsMiniBannerAdAvailable()) return;
  if (!MiniBannerView) {
    MiniBannerView = std::make_shared<GoogleMobileAds::BannerView>(BannerAdId, GoogleMobileAds::AdSize{320, 50},
                                                                    GoogleMobileAds::AdPosition::Bottom);
    MiniBannerView->LoadAd({});
  }
  MiniBannerView->Show();
}

void AdmobHandler_Velmora::HideMiniBannerView() {
  if (MiniBannerView) MiniBannerView->Hide();
}
