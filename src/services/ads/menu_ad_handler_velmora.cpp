/*
 * Fills the start-up with one menu ad, if allowed, and then moves on to the game's scene. Start
 * goes straight on when offline; otherwise LoadMenuAd checks the conditions and LoadAd walks the
 * configured networks for one that can show. When none can, or the house ad is closed, the
 * device's record is loaded and LoadGameScene runs; an AdMob ad goes on from its own close.
 * LoadGameScene may first hand over to a cloud restore, which comes back to it. The last three
 * methods pass requests on to PluginManager.
 */
#include "services/ads/menu_ad_handler_velmora.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/http/network_reachability.h"
#include "platform/native/native_functionalities.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "services/ads/admob_handler_velmora.h"
#include "services/ads/engine_ads_handler_velmora.h"
#include "services/ads/velmora_ad_handler_velmora.h"
#include "services/game_constants_velmora.h"
#include "services/game_data_handler.h"
#include "services/main_thread.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"
#include "services/social/google_play_games_handler.h"

namespace {

const bool registered = [] {
  Registry::Class<MenuAdHandler_Velmora>("MenuAdHandler_Velmora")
      .Field("PresentAdIndex", &MenuAdHandler_Velmora::PresentAdIndex)
      .Field("TotalAdsCount", &MenuAdHandler_Velmora::TotalAdsCount)
      .Field("MenuAd", &MenuAdHandler_Velmora::MenuAd)
      .Field("menuAdTexture", &MenuAdHandler_Velmora::menuAdTexture)
      .Static("isAdLoaded", &MenuAdHandler_Velmora::isAdLoaded)
      .Op("Close", &MenuAdHandler_Velmora::Close)
      .Op("OnAdClick", &MenuAdHandler_Velmora::OnAdClick)
      .Op("ShowInterstitial", &MenuAdHandler_Velmora::ShowInterstitial)
      .Op("ShowRewardedVideo", &MenuAdHandler_Velmora::ShowRewardedVideo)
      .Op("RequestInterstitial", &MenuAdHandler_Velmora::RequestInterstitial);
  return true;
}();

// The cloud-data path of the start-up reads the device's record itself.
void LoadLocalRecord() {
  if (GameDataHandler::Instance && !GooglePlayGamesHandler::CloudRestorePending())
    GameDataHandler::Instance->NoInternetLoadGameData();
}

bool InBaseScene() { return SceneManager::ActiveSceneName() == "BaseScene"; }

}  // namespace

void MenuAdHandler_Velmora::Start() {
  if (Network::Reachability() == NetworkReachability::NotReachable) LoadGameScene();
  else LoadMenuAd();
}

// Once Close has hidden MenuAd, a later resume fails the activeSelf test, so it does not load the
// scene a second time.
void MenuAdHandler_Velmora::OnApplicationPause(bool paused) {
  // Back from the store page the picture sent the player to.
  if (!paused && MenuAd && MenuAd->activeSelf() && InBaseScene()) Close();
}

void MenuAdHandler_Velmora::LoadMenuAd() {
  auto* data = ServerDataHandler::Instance.get();
  bool loaded = data && data->CommonData && data->BaseData;
  // The menu ad is an interstitial like the others: not for a new player, not right after one.
  PluginManager* plugin = PluginManager::Instance.get();
  // The loaded test comes first because the block below dereferences data; with no PluginManager
  // there are no limits to ask about and the ad is allowed.
  if (loaded && !isAdLoaded && (!plugin || plugin->MayShowInterstitial())) {
    const auto& excluded = data->CommonData->MenuAd.excludeMenuAds;
    if (std::find(excluded.begin(), excluded.end(), GameConstants_Velmora::ApplicationPackageId) == excluded.end()) {
      TotalAdsCount = static_cast<int>(data->BaseData->MenuAds.size());
      LoadAd();
      return;
    }
  }
  LoadLocalRecord();
  LoadGameScene();
}

// Walks the list from PresentAdIndex. With ADMOB then VELMORA and no AdMob ad ready, the index
// goes from 0 to 1 and the house ad is tried; a different network ends the walk and the game
// loads.
void MenuAdHandler_Velmora::LoadAd() {
  auto* data = ServerDataHandler::Instance.get();
  // TotalAdsCount is a copy taken earlier, so the list's current size is checked too before it is
  // indexed.
  while (data && data->BaseData && PresentAdIndex < TotalAdsCount &&
         PresentAdIndex < static_cast<int>(data->BaseData->MenuAds.size())) {
    ADS ad = data->BaseData->MenuAds[PresentAdIndex];
    if (ad == ADS::ADMOB) {
      AdmobHandler_Velmora* admob = AdmobHandler_Velmora::Instance.get();
      if (InBaseScene() && admob && admob->IsInterstitialLoaded()) {
        admob->ShowInterstialAd();  // its close goes on to the game
        isAdLoaded = true;
        // Restarts the gap between interstitials, so the game's next one is timed from this ad.
        if (PluginManager::Instance) PluginManager::Instance->NoteInterstitialShown();
        // The start-up load also filled the game's slot; that ad is the one shown now.
        if (PluginManager::Instance && PluginManager::Instance->LoadedAd == ADS::ADMOB) PluginManager::Instance->LoadedAd = ADS::NONE;
        return;
      }
      ++PresentAdIndex;
    } else if (ad == ADS::VELMORA) {
      StartCoroutine(LoadVelmoraAd());
      // Set as soon as the house ad is chosen, even if the coroutine finds nothing to show, so a
      // later LoadMenuAd goes on to the game.
      isAdLoaded = true;
      return;
    } else {
      break;
    }
  }
  LoadLocalRecord();
  LoadGameScene();
}

Routine MenuAdHandler_Velmora::LoadVelmoraAd() {
  auto* data = ServerDataHandler::Instance.get();
  std::string package = data && data->CommonData ? data->CommonData->MenuAd.VelmoraAd.PackageName : "";
  menuAdTexture = VelmoraAdHandler_Velmora::PicturePath();
  NativeFunctionalities helper;
  // No picture on disk, or the advertised app already installed: go on to the game. The file test
  // comes first, so without a picture the native call is skipped.
  if (!std::filesystem::exists(menuAdTexture) || helper.CallBool("isAppInstalled", {package})) {
    // The queued call may run after this component is gone, so it holds a Ref and tests it instead
    // of capturing this.
    Ref<MenuAdHandler_Velmora> self(this);
    MainThread::Call([self] {
      if (self) self->GooglePlayGamesMainThread();
    });
    co_return;
  }
  bool portrait = PluginManager::Instance && PluginManager::Instance->isPotraitGame;
  if (menuAd) {
    menuAd->sprite = menuAdTexture;
    if (auto* rect = menuAd->gameObject->GetComponent<RectTransform>()) rect->sizeDelta = portrait ? Vector2{338, 600} : Vector2{600, 372};
  }
  if (MenuAd) MenuAd->SetActive(true);
  if (PluginManager::Instance) PluginManager::Instance->NoteInterstitialShown();
  Log::Info("House ad shown for " + package);
  co_return;
}

void MenuAdHandler_Velmora::GooglePlayGamesMainThread() {
  LoadLocalRecord();
  LoadGameScene();
}

void MenuAdHandler_Velmora::Close() {
  LoadLocalRecord();
  LoadGameScene();
  DisableMenuAd();
}

void MenuAdHandler_Velmora::DisableMenuAd() {
  if (MenuAd) MenuAd->SetActive(false);
}

// The panel stays up while the store page is open; OnApplicationPause closes it on return, and the
// game loads then.
void MenuAdHandler_Velmora::OnAdClick() {
  auto* data = ServerDataHandler::Instance.get();
  if (!data || !data->CommonData) return;
  NativeFunctionalities::OpenURL(std::string(GameConstants_Velmora::StoreDetailsLink) + data->CommonData->MenuAd.VelmoraAd.PackageName);
}

void MenuAdHandler_Velmora::LoadGameScene() {
  // The start-up restores the cloud copy of the local record first; that path ends here again.
  if (GooglePlayGamesHandler::CloudRestorePending()) {
    GooglePlayGamesHandler::Instance->Initialize(SignInType::CLOUD_DATA);
    return;
  }
  auto* engineAds = EngineAdsHandler_Velmora::Instance.get();
  if (engineAds && !engineAds->isIntialized) engineAds->Initialize();
  if (PluginManager::Instance) SceneManager::LoadScene(PluginManager::Instance->NextScene);
}

// Takes the level-completed route, which records that page and waits LevelCompletedDelay before
// the ad.
void MenuAdHandler_Velmora::ShowInterstitial() {
  if (PluginManager::Instance) PluginManager::Instance->ShowLevelCompletedInterstitialAd();
}

void MenuAdHandler_Velmora::ShowRewardedVideo(RewardType_Velmora placement) {
  if (PluginManager::Instance) PluginManager::Instance->ShowRewardedVideoAd(placement);
}

// Starts a load only while the façade's slot is NONE or NEWREQUEST; an ad already loading or ready
// is kept.
void MenuAdHandler_Velmora::RequestInterstitial() {
  if (PluginManager::Instance) PluginManager::Instance->RequestInterstitial();
}
