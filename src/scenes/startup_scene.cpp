/*
 * Creates the one object that carries the services layer and gives its components their settings.
 * The server address is resolved once, from the chosen value, the environment or the built-in
 * default, and the service URLs are made by appending paths to it. A repeated visit to the scene
 * finds PluginManager::Instance set and builds nothing. Afterwards the flow goes by scene name,
 * first to "Login" and from there to "Menu".
 */
#include "scenes/startup_scene.h"

#include <cstdlib>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/sdk/ad_service/ad_service.h"
#include "services/ads/admob_handler_velmora.h"
#include "services/ads/app_lovin_ads_handler.h"
#include "services/ads/bridge_manager_velmora.h"
#include "services/ads/engine_ads_handler_velmora.h"
#include "services/ads/facebook_ads_handler.h"
#include "services/ads/iron_source_handler.h"
#include "services/ads/velmora_ad_handler_velmora.h"
#include "services/ads/vungle_ad_handler_velmora.h"
#include "services/analytics_handler_velmora.h"
#include "services/crashlytics_handler_velmora.h"
#include "services/engine_analytics_handler_velmora.h"
#include "services/facebook_handler_velmora.h"
#include "services/game_analytics_handler_velmora.h"
#include "services/game_constants_velmora.h"
#include "services/game_data_handler.h"
#include "services/local_notification_handler_velmora.h"
#include "services/one_signal_handler_velmora.h"
#include "services/internet_handler.h"
#include "services/main_thread.h"
#include "platform/native/native_functionalities.h"
#include "platform/sdk/sdk_requests.h"
#include "services/plugin_manager.h"
#include "services/rate_pop_up_velmora.h"
#include "services/server_data_handler.h"
#include "services/social/google_play_games_handler.h"
#include "services/social/login_handler.h"
#include "services/social/twitter_handler.h"
#include "services/track_installs_handler.h"
#include "services/velmora_lib_handler_velmora.h"

namespace {
// Holds the address shared by the setter and the getter. As a local static it is constructed on
// first use, so a call made during static initialisation also finds a valid string.
std::string& ChosenAddress() {
  static std::string address;
  return address;
}
}  // namespace

// Trailing slashes are cut because the paths appended later begin with one: "host//" is stored as
// "host", and the time URL becomes "host/time". An empty argument, or one of slashes alone, clears
// the choice and lets ServicesAddress look further.
void SetServicesAddress(const std::string& baseURL) {
  std::string a = baseURL;
  while (!a.empty() && a.back() == '/') a.pop_back();
  ChosenAddress() = a;
}

// The first source that has a value wins, in the order chosen address, environment variable,
// default. The environment is read anew on each call and its value is not stored.
std::string ServicesAddress() {
  if (!ChosenAddress().empty()) return ChosenAddress();
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("JEXARO_SERVICES_URL"); env && *env) {
    std::string a = env;
    while (!a.empty() && a.back() == '/') a.pop_back();
    return a;
  }
  return GameConstants_Velmora::DefaultServicesAddress;
}

// Call SetServicesAddress before the first build. Once the layer runs, this returns before reading
// the address, so a later choice does not reach the components already configured.
void BuildStartupScene(Scene&) {
  // Coming back to the first scene finds the layer already running.
  if (PluginManager::Instance) return;
  const std::string base = ServicesAddress();

  // Answers of the native helper are addressed to the object of this name.
  GameObject* services = GameObject::Create("PluginManager");
  // Here and below, fields are assigned after AddComponent has returned. Whatever a component does
  // while it is being added therefore sees its default values, not these settings.
  auto* plugin = services->AddComponent<PluginManager>();
  plugin->CommonDataURL = base + "/config/CommonData.json";
  plugin->BaseDataURL = base + "/config/BaseData.json";
  plugin->isPotraitGame = false;
  // The game opens at its login screen; the login goes on to the menu.
  plugin->NextScene = "Login";
  // This is a static setting, not a field of the services object, so it holds for the whole
  // program. The same is true of the sign-in server address set next.
  GameConstants_Velmora::DATE_TIME_URL = base + "/time";
  // Play Games, Facebook and Twitter sign in against the same server.
  SdkRequests::serverURL = base;

  auto* serverData = services->AddComponent<ServerDataHandler>();
  serverData->CommomDataFileName = "CommonData";
  serverData->BaseDataFileName = "BaseData";
  services->AddComponent<GameDataHandler>();
  // The probe asks for the server's root path. The slash has to be added because base never ends
  // in one when it comes from the setter or the environment.
  services->AddComponent<InternetHandler>()->probeURL = base + "/";
  services->AddComponent<MainThread>();
  services->AddComponent<VelmoraLibHandler_Velmora>();
  services->AddComponent<TrackInstallsHandler>()->TrackServer = base;
  services->AddComponent<BridgeManager_Velmora>();
  services->AddComponent<VelmoraAdHandler_Velmora>();

  // The ad networks' ids of this game; their ad servers are played by the local ad service,
  // which asks the services server what to answer.
  AdService::Get().SetServer(base);
  // The ad service already has its server by now, so a network handler that turns to it while
  // being added finds the address in place. Keep SetServer ahead of the handlers.
  auto* admob = services->AddComponent<AdmobHandler_Velmora>();
  admob->appID = "ca-app-pub-0000000000000000~1000000000";
  admob->InterstitialAdID = "ca-app-pub-0000000000000000/1000000001";
  admob->rewardedVideoAdID = "ca-app-pub-0000000000000000/1000000002";
  admob->BannerAdId = "ca-app-pub-0000000000000000/1000000003";
  auto* engineAds = services->AddComponent<EngineAdsHandler_Velmora>();
  engineAds->AdID = "3000001";
  engineAds->testMode = true;
  auto* vungle = services->AddComponent<VungleAdHandler_Velmora>();
  vungle->appID = "jexaro-vungle";
  vungle->RewardedVideoPlacementID = "REWARDED-0001";
  vungle->SkippableAdPlacementID = "SKIPPABLE-0001";
  services->AddComponent<IronSourceHandler>()->App_ID = "jexaro-ironsource";
  auto* audience = services->AddComponent<FacebookAdsHandler>();
  audience->interstitial_placement_id = "100000000001_1";
  audience->rewarded_placement_id = "100000000001_2";
  auto* applovin = services->AddComponent<AppLovinAdsHandler>();
  applovin->SDK_KEY = "jexaro-applovin";
  applovin->InterstitialZoneID = "inter-0001";
  applovin->RewardedZoneID = "reward-0001";
  // The collector and the crash reports use separate paths on the same server, so one change of
  // base moves both.
  services->AddComponent<AnalyticsHandler_Velmora>()->CollectorURL = base + "/analytics/collect";
  services->AddComponent<CrashlyticsHandler_Velmora>()->CrashReportURL = base + "/crashes";
  services->AddComponent<FacebookHandler_Velmora>();
  services->AddComponent<EngineAnalyticsHandler_Velmora>();
  services->AddComponent<GameAnalytics_Handler_Velmora>();
  auto* push = services->AddComponent<OneSignalHandler_Velmora>();
  push->OneSignalID = "jexaro-velmora-push";
  push->RegisterURL = base + "/push/register";
  services->AddComponent<LocalNotificationHandler_Velmora>()->notificationTexts = {
      "Your ramps are waiting. Come back and fly!",
      "A new stunt is one jump away. Land it today!",
      "Your cash is piling up. Unlock a new ride!",
  };
  services->AddComponent<GooglePlayGamesHandler>();
  services->AddComponent<TwitterHandler>();
  // This is the second step of the scene chain: PluginManager leads to "Login", and the login
  // handler holds the scene that comes after it.
  services->AddComponent<LoginHandler>()->GameScene = "Menu";
  // The rating popup is made by its own Create function, which receives the services object, and
  // not by AddComponent as the handlers are.
  RatePopUp_Velmora::Create(services);
}
