// The filmed shot: lights, smoke, the camera's turn and glide and the vehicle's roll happen on
// their fixed timeline from the moment the shot starts.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "replay/forvideo.h"
#include "scenes/for_video_scene.h"

namespace {

// Builds a small stand-alone scene around the shot and keeps pointers to its objects, so a test
// can jump to a moment and look at them directly.
class ForVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    // Runs when the scene is loaded and fills the fixture's pointers through `this`, so they are
    // null until LoadScene has done its work.
    SceneManager::Register("Shot", 0, [this](Scene&) {
      cam = GameObject::Create("FilmCamera");
      cam->transform.SetPosition({600, 2400, 300});
      GameObject* road = GameObject::Create("Road");
      // The parent sits off the origin so that local and world positions differ: a car at local x
      // = 100 must be at 110 in the world.
      road->transform.SetPosition({10, 0, 0});
      car = GameObject::Create("Car", road);
      light1 = Off("Light1", car);
      light2 = Off("Light2", car);
      smoke = Off("Smoke", car);
      auto* shot = GameObject::Create("Shot")->AddComponent<forvideo>();
      shot->cam = cam;
      shot->car = car;
      shot->frontlight1 = light1;
      shot->frontlight2 = light2;
      shot->smoke = smoke;
    });
    SceneManager::LoadScene("Shot");
    Engine::Get().Step(1);  // the shot starts with the scene
  }
  void TearDown() override { Engine::Get().Reset(); }
  static GameObject* Off(const std::string& name, GameObject* parent) {
    GameObject* g = GameObject::Create(name, parent);
    // Starts inactive, so an object found active later was switched on by the shot.
    g->SetActive(false);
    return g;
  }
  // Advances to `t` seconds after the shot's start.
  void At(double t) { Engine::Get().Advance(t - elapsed); elapsed = t; }
  // The time last asked for. At() advances by the difference, so a test must ask for its times in
  // rising order.
  double elapsed = 0;
  GameObject *cam = nullptr, *car = nullptr, *light1 = nullptr, *light2 = nullptr, *smoke = nullptr;
};

TEST_F(ForVideoTest, TheShotFollowsItsTimeline) {
  auto lights = [&](double t, bool one, bool two, bool smoking) {
    At(t);
    EXPECT_EQ(light1->activeSelf(), one) << t;
    EXPECT_EQ(light2->activeSelf(), two) << t;
    EXPECT_EQ(smoke->activeSelf(), smoking) << t;
  };
  // Times are picked in pairs close around an event: off at 0.45 and on at 0.55 pins the first
  // light to about half a second.
  lights(0.45, false, false, false);
  lights(0.55, true, false, false);
  lights(0.8, true, true, false);
  At(1.9);
  EXPECT_NEAR(cam->transform.eulerAngles().y, 0, 0.01) << "the camera waits for its turn";
  At(2.9);
  EXPECT_GT(cam->transform.eulerAngles().y, 1) << "turning from 2 s";
  EXPECT_EQ(cam->transform.position(), (Vector3{600, 2400, 300})) << "moving only from 3 s";
  lights(4.95, true, true, false);
  lights(5.05, true, true, true);
  lights(5.45, true, true, true);
  // Both lights go out together about half a second after the smoke starts, and the smoke stays.
  lights(5.55, false, false, true);
  At(7.9);
  EXPECT_NEAR(car->transform.localPosition.x, 0, 1e-4) << "the vehicle waits until 8 s";
  At(14.1);
  EXPECT_NEAR(cam->transform.eulerAngles().y, 120, 0.05);
  At(15.1);
  // By now the glide from (600, 300) to (683, 470) in x and z must be complete, not merely under
  // way.
  EXPECT_NEAR(cam->transform.position().x, 683, 0.01);
  EXPECT_NEAR(cam->transform.position().z, 470, 0.01);
  EXPECT_NEAR(cam->transform.position().y, 2400, 0.01) << "the height stays";
  At(23.1);
  EXPECT_NEAR(car->transform.localPosition.x, 100, 0.01);
  EXPECT_NEAR(car->transform.position().x, 110, 0.01) << "along the parent's axis";
}

TEST(ForVideoSceneTest, TheSceneWiresTheShotToItsCameraVehicleLightsAndSmoke) {
  Engine::Get().Reset();
  Log::SetEcho(false);
  // Remembers where the log stands, so only lines written while this scene loads and runs are
  // searched for errors.
  std::size_t since = Log::Count();
  SceneManager::Register("ForVideo", 92, BuildForVideoScene);
  SceneManager::LoadScene("ForVideo");
  // This moment falls between the two lights: the first comes on at about 0.5 s, the second only
  // later, by 0.8 s.
  Engine::Get().Step(40);  // two thirds of a second
  for (auto& line : Log::Since(since)) EXPECT_NE(line.level, LogLevel::Error) << line.text;
  auto shown = [](const char* name) {
    auto all = GameObject::FindAllByName(name);
    // Asks for exactly one object of the name, so a duplicate in the scene does not count as
    // shown.
    return all.size() == 1 && all[0]->activeInHierarchy();
  };
  EXPECT_TRUE(shown("FrontLight1"));
  EXPECT_FALSE(shown("FrontLight2"));
  EXPECT_FALSE(shown("Smoke"));
  EXPECT_TRUE(GameObject::FindAllByName("ShotSource").empty()) << "only the look of the ramp and vehicle stays";
  Engine::Get().Reset();
}

}  // namespace
