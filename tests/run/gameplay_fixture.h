#pragma once
// The gameplay scene loaded in-process, with a clean store, for the run's tests.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game_state/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/storage/prefs.h"
#include "platform/core/scene_manager.h"
#include "platform/vehicle/vehicle_settings.h"
#include "run/char_init.h"
#include "run/enter_start_stunts.h"
#include "scenes/gameplay_scene.h"
#include "support/log_watch.h"

class GameplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Prefs::DeleteAll();
    Log::SetEcho(false);
    VehicleSettings::Get().ResetToDefaults();
    GameManager::replay = false;
    GameManager::SelectedVehicle = "";
    EnterStartStunts::startedstunts = false;
    Physics::gravity = Physics::defaultGravity();
    SceneManager::Register("GamePlay", 10, BuildGameplayScene);
    logs.Start();
  }
  void TearDown() override {
    logs.Check();
    Engine::Get().Reset();
    Prefs::DeleteAll();
    VehicleSettings::Get().ResetToDefaults();
    EnterStartStunts::startedstunts = false;
  }

  // A run as the front end leaves it: tutorial done, ramp 1, character 1, one ramp unlocked.
  void Load(const std::map<std::string, int>& prefs = {}) {
    std::map<std::string, int> all = {{"IsTutorialDone", 1}, {"SelectedRamp", 1}, {"SelectedChar", 1},
                                      {"TotalRampsUnlocked", 1}, {"isPlayingTempLevel", 0}};
    for (auto& [k, v] : prefs) all[k] = v;
    for (auto& [k, v] : all) Prefs::SetInt(k, v);
    SceneManager::LoadScene("GamePlay");
    Engine::Get().Step(2);
  }

  static GameObject* Obj(const std::string& path) {
    for (auto* g : GameObject::FindAllByName(path.substr(path.rfind('/') + 1)))
      if (g->path() == path) return g;
    return nullptr;
  }
  static bool Shown(const std::string& path) {
    GameObject* g = Obj(path);
    return g && g->activeInHierarchy();
  }
  static void Seconds(double s) { Engine::Get().Advance(s); }
  // The player walks up to a parked vehicle and presses drive: a copy at the ramp's start with
  // the player inside.
  static void DriveParked(const std::string& path = "VehicleClass1/Parked C1/C1") {
    GameObject* parked = Obj(path);
    ASSERT_NE(parked, nullptr) << path;
    GameObject* ch = Obj("Characters/Char1");
    ch->transform.SetPosition(parked->transform.position() + Vector3(0, -parked->transform.localPosition.y, 3.1f));
    ch->transform.SetRotation(Quaternion::Euler(0, 180, 0));
    Engine::Get().NotifyTeleported(*ch);
    Engine::Get().Step(2);
    CharInit::_inst->StartDrivePress();
    Engine::Get().Step(2);
  }
  // An error line the test provokes on purpose; any other fails it.
  void ExpectLogged(const std::string& fragment) { logs.Expect(fragment); }

  LogWatch logs;
};
