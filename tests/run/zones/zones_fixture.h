#pragma once
// A small physics scene for the run's trigger zones: flat ground, the results screens, the
// driving dashboard and vehicle camera, the run's character registry and a "Player"-tagged car
// (a body and a cabin, each with its own collider, like the real vehicles) parked out of the way.
// Each test adds the zones it needs while the scene is built. "SelectRamp" and "GamePlay" are
// empty placeholders.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/prefs.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/ui/ui_factory.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_dashboard.h"
#include "platform/vehicle/vehicle_settings.h"
#include "results/level_complete.h"
#include "results/new_lc_manager.h"
#include "results/new_lf_manager.h"
#include "results/results_screens.h"
#include "run/char_init.h"
#include "run/check_trigger.h"
#include "run/collectings.h"
#include "run/enter_start_stunts.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/player_car_reverse_fall.h"
#include "support/log_watch.h"

namespace zones_test {

inline const char* const kScene = "ZonesTest";

class ZonesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Prefs::DeleteAll();
    Log::SetEcho(false);
    Random::Seed(11);
    VehicleSettings::Get().ResetToDefaults();
    EnterStartStunts::startedstunts = false;
    collectings::collected = 0;
    Physics::gravity = Physics::defaultGravity();
    logs.Start();
  }
  void TearDown() override {
    logs.Check();
    Engine::Get().Reset();
    Prefs::DeleteAll();
    VehicleSettings::Get().ResetToDefaults();
    EnterStartStunts::startedstunts = false;
    Physics::gravity = Physics::defaultGravity();
  }

  // Opens the scene with the given preferences; `zones` adds what the test needs.
  void Load(std::function<void()> zones = {}, const std::map<std::string, int>& prefs = {}) {
    // The scene's run set-up has no layout to show: it is left as in the tutorial.
    Prefs::SetInt("IsTutorialDone", 0);
    for (auto& [key, value] : prefs) Prefs::SetInt(key, value);
    SceneManager::Register("SelectRamp", 1, [](Scene&) {});
    SceneManager::Register("GamePlay", 2, [](Scene&) {});
    SceneManager::Register(kScene, 0, [zones](Scene&) {
      BuildBase();
      if (zones) zones();
    });
    SceneManager::LoadScene(kScene);
    Engine::Get().Step(2);
    car = Obj("Car");
    logMark = Log::Count();
  }

  static void BuildBase() {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform.SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {400, 1, 400};
    GameObject::Create("Home")->tag = "Home";

    GameObject* canvas = UiFactory::CreateCanvas("Canvas");
    GameObject::Create("Kerrow_Canvas", canvas);
    GameObject::Create("Dashboard", canvas)->AddComponent<VehicleDashboard>();
    BuildResultsScreens(canvas);
    GameObject::Create("CarCameraRig")->AddComponent<VehicleCamera>();

    GameObject* car = GameObject::Create("Car");
    car->tag = "Player";
    car->transform.SetPosition({-60, 0, 0});
    auto* rb = car->AddComponent<Rigidbody>();
    rb->mass = 1200;
    rb->interpolate = true;  // moves every frame, as the real vehicles do
    auto* body = car->AddComponent<BoxCollider>();
    body->size = {1.8f, 1, 4};
    body->center = {0, 0.5f, 0};
    body->friction = 0;  // slides like a rolling vehicle when pushed
    GameObject* cabin = GameObject::Create("Cabin", car);
    cabin->tag = "Player";
    cabin->transform.localPosition = {0, 1.3f, 0};
    cabin->AddComponent<BoxCollider>()->size = {1.5f, 0.6f, 2};
    car->AddComponent<Kerrow_EnterExitCar>();
    car->AddComponent<CheckTrigger>();
    car->AddComponent<PlayerCarReverseFall>();

    GameObject::Create("CharInit")->AddComponent<CharInit>()->playerVehicle = car;
  }

  // A box zone standing on the ground at `pos` (its centre), a trigger unless said otherwise.
  static GameObject* Zone(const std::string& name, Vector3 pos, Vector3 size = {6, 3, 6}, const std::string& tag = "Untagged",
                          bool trigger = true) {
    GameObject* zone = GameObject::Create(name);
    zone->tag = tag;
    zone->transform.SetPosition(pos);
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return zone;
  }

  // Puts the car at `pos`, at rest or moving at `velocity`, as a teleport.
  void Place(Vector3 pos, Vector3 velocity = Vector3::zero()) {
    car->transform.SetPosition(pos);
    car->transform.SetRotation(Quaternion::identity());
    Engine::Get().NotifyTeleported(*car);
    if (velocity != Vector3::zero()) car->GetComponent<Rigidbody>()->SetVelocity(velocity);
  }
  // Drops the car from a few metres above `target` so that it falls into or onto it.
  void DropOnto(GameObject* target, float height = 4) {
    Vector3 p = target->transform.position();
    Place({p.x, p.y + height, p.z});
  }

  // Runs frames until `done` holds or `seconds` have passed; answers whether it held.
  static bool RunUntil(const std::function<bool()>& done, double seconds = 5) {
    double end = Time::time + seconds;
    while (!done()) {
      if (Time::time >= end) return false;
      Engine::Get().Step(1);
    }
    return true;
  }
  static void Seconds(double s) { Engine::Get().Advance(s); }

  static GameObject* Obj(const std::string& name) {
    auto all = GameObject::FindAllByName(name);
    return all.empty() ? nullptr : all.front();
  }
  static bool Shown(const Ref<GameObject>& obj) { return obj && obj->activeInHierarchy(); }
  static bool Shown(const std::string& name) { return Shown(Ref<GameObject>(Obj(name))); }
  // How many lines since the scene opened read exactly `text`.
  int Lines(const std::string& text) const {
    int n = 0;
    for (auto& line : Log::Since(logMark))
      if (line.text == text) ++n;
    return n;
  }

  static bool LevelCompleteShown() { return NewLcManager::inst && Shown(NewLcManager::inst->levelClearObj); }
  static bool LevelFailedShown() { return NewLfManager::inst && Shown(NewLfManager::inst->lfObj); }
  static bool ClassicPageShown() { return LevelComplete::obj && Shown(LevelComplete::obj->LCPage); }
  static VehicleCamera* Cam() { return VehicleCamera::FindFirst(); }

  Collider& CarBody() const { return *car->GetComponent<BoxCollider>(); }
  Collider& CarCabin() const { return *car->transform.Find("Cabin")->gameObject()->GetComponent<BoxCollider>(); }

  // An error line the test provokes on purpose; any other fails it.
  void ExpectLogged(const std::string& fragment) { logs.Expect(fragment); }

  GameObject* car = nullptr;
  std::size_t logMark = 0;
  LogWatch logs;
};

}  // namespace zones_test
