#pragma once
// A small gameplay-like scene holding the results screens, with the scenes they lead to as
// empty placeholders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdk/game_analytics/analytics_events.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/storage/prefs.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/ui/toast.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_factory.h"
#include "platform/native/native_functionalities.h"
#include "platform/core/value.h"
#include "results/level_complete.h"
#include "results/new_lc_manager.h"
#include "results/new_lf_manager.h"
#include "results/results_screens.h"
#include "run/enter_start_stunts.h"
#include "run/r_vehicle_starter.h"
#include "services/plugin_manager.h"
#include "services/velmora_lib_handler_velmora.h"
#include "support/log_watch.h"

namespace results_test {

inline const char* const kScene = "ResultsTest";

class ResultsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Prefs::DeleteAll();
    Log::SetEcho(false);
    AnalyticsEvents::Clear();
    Toast::Clear();
    NativeFunctionalities::Reset();
    Random::Seed(7);
    Physics::gravity = {0, -40.81f, 0};  // as the goal leaves it
    int index = 1;
    for (const char* name : {"SelectRamp", "CharSelection", "GamePlay", "Menu"})
      SceneManager::Register(name, index++, [](Scene&) {});
    SceneManager::Register(kScene, 0, [](Scene&) {
      GameObject::Create("BGMusic");
      GameObject::Create("Kerrow_Canvas")->SetActive(false);  // shown when a drive starts
      GameObject* controls = GameObject::Create("Controls");
      GameObject* onFoot = GameObject::Create("CharacterControls");
      GameObject* camera = GameObject::Create("LastCamera");
      camera->SetActive(false);
      GameObject* bgSound = GameObject::Create("BgSound");
      GameObject::Create("VehicleRegistry")->AddComponent<RVehicleStarter>()->mobilecontrols =
          GameObject::Create("MobileControls");
      ResultsScreens screens = BuildResultsScreens(UiFactory::CreateCanvas("Canvas"));
      for (auto* manager : {&screens.levelComplete->allBgSounds, &screens.levelFailed->allBgSounds})
        manager->push_back(bgSound);
      screens.levelComplete->controlsCanvas = controls;
      screens.levelFailed->controlsCanvas = controls;
      screens.levelFailed->characterControls = onFoot;
      screens.levelFailed->lastCamera = camera;
    });
    logs.Start();
    SceneManager::LoadScene(kScene);
    Engine::Get().Step(2);
    logMark = Log::Count();
  }
  void TearDown() override {
    logs.Check();
    Engine::Get().Reset();
    EnterStartStunts::startedstunts = false;
    Physics::gravity = Physics::defaultGravity();
  }

  // The services layer as the start-up scene leaves it: online, with a rewarded video ready. Its
  // object stays inactive so that the start-up road does not run; the instances are set here.
  static PluginManager* AddServices() {
    GameObject* layer = GameObject::Create("Services");
    layer->SetActive(false);
    auto* plugin = layer->AddComponent<PluginManager>();
    PluginManager::Instance = plugin;
    VelmoraLibHandler_Velmora::Instance = layer->AddComponent<VelmoraLibHandler_Velmora>();
    plugin->isInternetAvailable = true;
    plugin->LoadedRewardedAd = ADS::ADMOB;
    return plugin;
  }

  static GameObject* Obj(const std::string& name) {
    auto all = GameObject::FindAllByName(name);
    return all.empty() ? nullptr : all.front();
  }
  // Presses the visible button of that name, as a player's tap does.
  static void Press(const std::string& name) {
    for (GameObject* obj : GameObject::FindAllByName(name))
      if (auto* button = obj->GetComponent<Button>(); button && button->IsPressable()) {
        button->Press();
        return;
      }
    ADD_FAILURE() << "no pressable button " << name;
  }
  static bool Visible(const Ref<GameObject>& obj) { return obj && obj->activeInHierarchy(); }
  static bool Visible(const std::string& name) { return Visible(Ref<GameObject>(Obj(name))); }

  static std::vector<std::string> DesignEvents() {
    std::vector<std::string> ids;
    for (const Value& e : AnalyticsEvents::Since(0))
      if (e["kind"].AsString() == "design") ids.push_back(e["id"].AsString());
    return ids;
  }
  static std::vector<std::string> ProgressionEvents() {
    std::vector<std::string> out;
    for (const Value& e : AnalyticsEvents::Since(0))
      if (e["kind"].AsString() == "progression") out.push_back(e["status"].AsString() + " " + e["id"].AsString());
    return out;
  }
  // Runs the frame in which a requested scene load takes effect.
  static std::string SceneAfterFrame() {
    Engine::Get().Step(1);
    return SceneManager::ActiveSceneName();
  }
  static int Cash() { return Prefs::GetInt("VudozUdopAvailCash"); }

  // An error line the test provokes on purpose; any other fails it.
  void ExpectLogged(const std::string& fragment) { logs.Expect(fragment); }

  std::size_t logMark = 0;
  LogWatch logs;
};

}  // namespace results_test
