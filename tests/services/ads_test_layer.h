#pragma once
// The services layer with its six ad network adapters, built by hand (no start-up road): online,
// configured by the BaseData record the test fills in, and its networks answered by the local ad
// service's configuration (every load answers at the next frame unless a test says otherwise).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/json/json.h"
#include "platform/native/native_functionalities.h"
#include "platform/storage/prefs.h"
#include "platform/ui/toast.h"
#include "services/ads/admob_handler_velmora.h"
#include "services/ads/app_lovin_ads_handler.h"
#include "services/ads/bridge_manager_velmora.h"
#include "services/ads/engine_ads_handler_velmora.h"
#include "services/ads/facebook_ads_handler.h"
#include "services/ads/iron_source_handler.h"
#include "services/ads/vungle_ad_handler_velmora.h"
#include "services/main_thread.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"
#include "services/velmora_lib_handler_velmora.h"
#include "support/ad_networks.h"

class AdsTestLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    ResetAdNetworks();
    Log::SetEcho(false);
    Toast::Clear();
    Prefs::DeleteAll();
    // A returning player: a new player's tutorial comes before any interstitial.
    Prefs::SetInt("IsTutorialDone", 1);
    NativeFunctionalities::Reset();
    Configure(R"({"default": {"loadDelay": 0}})");
    // Not the first scene: the AdMob adapter treats loads there as the start-up's.
    SceneManager::Register("Services", 5, [](Scene&) {
      GameObject* g = GameObject::Create("PluginManager");
      g->AddComponent<PluginManager>()->SetEnabled(false);
      g->AddComponent<ServerDataHandler>();
      g->AddComponent<MainThread>();
      g->AddComponent<BridgeManager_Velmora>();
      g->AddComponent<VelmoraLibHandler_Velmora>();
      g->AddComponent<AdmobHandler_Velmora>();
      g->AddComponent<EngineAdsHandler_Velmora>();
      auto* vungle = g->AddComponent<VungleAdHandler_Velmora>();
      vungle->RewardedVideoPlacementID = "REWARDED-1";
      vungle->SkippableAdPlacementID = "SKIPPABLE-1";
      g->AddComponent<IronSourceHandler>();
      g->AddComponent<FacebookAdsHandler>();
      auto* applovin = g->AddComponent<AppLovinAdsHandler>();
      applovin->InterstitialZoneID = "inter";
      applovin->RewardedZoneID = "reward";
    });
    SceneManager::LoadScene("Services");
    Engine::Get().Step(2);
    plugin = PluginManager::Instance.get();
    plugin->isInternetAvailable = true;
    plugin->lastShown = 1000;
    ServerDataHandler::Instance->CommonData.emplace();
    base = &ServerDataHandler::Instance->BaseData.emplace();
    ServerDataHandler::Instance->isInitilized = true;
    base->AdsDelay = {30, 1, 1};
    logMark = Log::Count();
  }
  void TearDown() override {
    for (const auto& line : Log::Since(logMark))
      if (line.level == LogLevel::Error && line.text.rfind("On Rewarded Video Finished:::", 0) != 0)
        ADD_FAILURE() << "unexpected error: " << line.text;
    Engine::Get().Reset();
    ResetAdNetworks();
    Time::timeScale = 1;
  }

  static void Configure(const std::string& json) {
    Value config;
    std::string error;
    ASSERT_TRUE(Json::Parse(json, config, error)) << error;
    AdService::Get().Configure(config);
  }
  // Starts the networks the way the start-up road does.
  static void InitializeNetworks() {
    AdmobHandler_Velmora::Instance->Initialize();
    EngineAdsHandler_Velmora::Instance->Initialize();
    VungleAdHandler_Velmora::Instance->Initialize();
    IronSourceHandler::Instance->Initialize();
    FacebookAdsHandler::Instance->Initialize();
    Engine::Get().Step(1);
  }
  // Steps frames (and lets the SDK threads run) until `done`, for at most ten seconds.
  static bool RunUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Engine::Get().Step(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  static bool Settled(ADS slot) { return slot != ADS::LOADING && slot != ADS::NEWREQUEST; }
  ADS SettledInterstitial() {
    RunUntil([&] { return Settled(plugin->LoadedAd); });
    return plugin->LoadedAd;
  }
  ADS SettledRewarded() {
    RunUntil([&] { return Settled(plugin->LoadedRewardedAd); });
    return plugin->LoadedRewardedAd;
  }
  static int Cash() { return Prefs::GetInt("VudozUdopAvailCash"); }

  PluginManager* plugin = nullptr;
  BaseData* base = nullptr;
  std::size_t logMark = 0;
};
