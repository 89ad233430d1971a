/*
 * Puts the process-wide engine, store, log, audio and clock state into a known condition before
 * each test, and turns errors logged during the test into failures afterwards. A test usually
 * loads a screen with Open and then works on it by object name; the static helpers search the live
 * objects on each call and keep no pointers between calls. A derived fixture that overrides SetUp
 * or TearDown has to call these versions as well, or state leaks from one test into the next.
 */
#pragma once
// The front-end screens built by their real scene builders, with the scenes they lead to as
// empty stand-ins, an in-memory store and the wall clock back at the machine's time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/wall_clock.h"
#include "platform/native/native_functionalities.h"
#include "platform/render/quality_settings.h"
#include "platform/sdk/game_analytics/analytics_events.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/toast.h"
#include "services/plugin_manager.h"
#include "services/velmora_lib_handler_velmora.h"

namespace front_end_test {

class FrontEndFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Prefs::DeleteAll();
    Log::SetEcho(false);
    Toast::Clear();
    AnalyticsEvents::Clear();
    NativeFunctionalities::Reset();
    WallClock::SetOffset(0);
    QualitySettings::Reset();
    AudioListener::volume = 1;
    Random::Seed(3);
    int index = 40;
    for (const char* name : {"Menu", "CharSelection", "SelectRamp", "TutorialScene", "GamePlay", "LaunchMultiplayer",
                             "URGame", "Avatar1", "MainMenu", "LevelSelection"})
      SceneManager::Register(name, index++, [](Scene&) {});
    // Taken last, so anything logged by the resets above is not charged to the test.
    logMark = Log::Count();
  }
  void TearDown() override {
    // The log is read before the engine is reset, so errors from tearing the scene down are not
    // counted.
    for (const LogLine& line : Log::Since(logMark))
      if (line.level == LogLevel::Error) ADD_FAILURE() << "unexpected error logged: " << line.text;
    Engine::Get().Reset();
    WallClock::SetOffset(0);
    QualitySettings::Reset();
    AudioListener::volume = 1;
  }

  // Builds `name` with its real builder and runs its first frames.
  static void Open(const std::string& name, SceneBuilder builder) {
    SceneManager::Register(name, 39, std::move(builder));
    SceneManager::LoadScene(name);
    Engine::Get().Step(2);
  }

  // The services layer as the start-up scene leaves it online, with a rewarded video ready.
  static PluginManager* AddServices() {
    GameObject* layer = GameObject::Create("Services");
    // The layer is inactive before its components are added and is left so; that is why both
    // Instance pointers are set by hand below.
    layer->SetActive(false);
    GameObject::DontDestroyOnLoad(layer);
    auto* plugin = layer->AddComponent<PluginManager>();
    PluginManager::Instance = plugin;
    VelmoraLibHandler_Velmora::Instance = layer->AddComponent<VelmoraLibHandler_Velmora>();
    plugin->isInternetAvailable = true;
    plugin->LoadedRewardedAd = ADS::ADMOB;
    return plugin;
  }

  // Names can repeat, so an active object wins over hidden ones. With none active the first match
  // is returned, and null only when the name does not exist.
  static GameObject* Obj(const std::string& name) {
    auto all = GameObject::FindAllByName(name);
    for (GameObject* g : all)
      if (g->activeInHierarchy()) return g;
    return all.empty() ? nullptr : all.front();
  }
  // False covers both a hidden object and a name that does not exist.
  static bool Visible(const std::string& name) {
    for (GameObject* g : GameObject::FindAllByName(name))
      if (g->activeInHierarchy()) return true;
    return false;
  }
  static bool Pressable(const std::string& name) {
    for (GameObject* g : GameObject::FindAllByName(name))
      if (auto* b = g->GetComponent<Button>(); b && b->IsPressable()) return true;
    return false;
  }
  // Presses the pressable button of that name (or bound to that operation), as a player's tap does.
  static void Press(const std::string& name) {
    Button* target = nullptr;
    // The walk only picks the target and the press comes after it, because a press may create or
    // remove objects. The callback cannot stop the walk, so it returns early once a target is
    // found.
    Engine::Get().ForEachObject([&](GameObject& g) {
      if (target) return;
      for (auto* b : g.GetComponents<Button>())
        if (b->IsPressable() && (g.name == name || b->IsBoundTo(name))) target = b;
    });
    if (!target) {
      ADD_FAILURE() << "no pressable button " << name;
      return;
    }
    target->Press();
  }
  static std::vector<std::string> DesignEvents() {
    std::vector<std::string> ids;
    // SetUp clears the events, so reading from 0 gives this test's design events in the order they
    // were sent.
    for (const Value& e : AnalyticsEvents::Since(0))
      if (e["kind"].AsString() == "design") ids.push_back(e["id"].AsString());
    return ids;
  }
  static std::string SceneAfterFrames(int frames = 1) {
    Engine::Get().Step(frames);
    return SceneManager::ActiveSceneName();
  }
  static int Cash() { return Prefs::GetInt("VudozUdopAvailCash"); }

  std::size_t logMark = 0;
};

}  // namespace front_end_test
