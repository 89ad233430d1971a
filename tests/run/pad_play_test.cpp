// Playing a run with a pad, through the driver's `input` requests as a script would: the stick
// and the triggers drive, Y changes the view, Start and a plug or pull pause the run, B is the
// back key.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/automation/automation.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/focus_navigator.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/pause_g_handler.h"
#include "gameplay_fixture.h"

namespace {

using nlohmann::json;

class PadPlayTest : public GameplayTest {
 protected:
  void TearDown() override {
    Input::Reset();
    GameplayTest::TearDown();
  }
  static json Do(const json& request) { return json::parse(Automation::Handle(request.dump())); }
  static void Button(const std::string& b) {
    ASSERT_EQ(Do({{"cmd", "input"}, {"key", b}, {"down", true}})["ok"], true);
    Engine::Get().Step(1);
    ASSERT_EQ(Do({{"cmd", "input"}, {"key", b}, {"down", false}})["ok"], true);
    Engine::Get().Step(1);
  }
  static void Axis(const std::string& axis, double v) { ASSERT_EQ(Do({{"cmd", "input"}, {"axis", axis}, {"value", v}})["ok"], true); }
  static PauseGHandler* Pause() {
    for (auto* g : GameObject::FindAllByName("ClassicLcPage"))
      if (auto* p = g->GetComponent<PauseGHandler>()) return p;
    PauseGHandler* found = nullptr;
    Engine::Get().ForEachObject([&](GameObject& g) {
      if (!found) found = g.GetComponent<PauseGHandler>();
    });
    return found;
  }
};

TEST(PadAxes, TheStickAndTheTriggersMakeTheDrivingAxesPastASmallDeadZone) {
  Input::Reset();
  struct Case {
    const char* axis;
    float value;
    float horizontal, vertical;
  } cases[] = {
      {"PadLeftX", 0.1f, 0, 0},         // a resting stick
      {"PadLeftX", -1, -1, 0},          // full left
      {"PadLeftX", 0.6f, 0.5f, 0},      // past the dead zone, counted from it
      {"PadLeftY", -1, 0, 1},           // stick up walks and drives forward
      {"PadLeftY", 1, 0, -1},           // stick down walks back and brakes
      {"PadRightTrigger", 1, 0, 1},     // the throttle
      {"PadLeftTrigger", 1, 0, -1},     // the brake
      {"PadLeftTrigger", -0.5f, 0, 0},  // a trigger reads from 0 to 1
  };
  for (const Case& c : cases) {
    Input::Reset();
    Input::SetPadAxis(c.axis, c.value);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), c.horizontal, 1e-5f) << c.axis << " " << c.value;
    EXPECT_NEAR(Input::GetAxis("Vertical"), c.vertical, 1e-5f) << c.axis << " " << c.value;
  }
  Input::Reset();
  Input::SetPadAxis("PadRightTrigger", 1);
  Input::SetPadAxis("PadLeftTrigger", 1);
  EXPECT_EQ(Input::GetAxis("Vertical"), 0) << "both triggers held cancel out";
  Input::SetKey("UpArrow", true);
  Input::SetPadAxis("PadLeftTrigger", 0);
  EXPECT_EQ(Input::GetAxis("Vertical"), 1) << "keys and pad together stay within one";
  Input::SetPadConnected(true);
  Input::SetPadAxis("PadLeftX", 1);
  Input::SetKey("PadA", true);
  Input::SetPadConnected(false);
  EXPECT_EQ(Input::GetPadAxis("PadLeftX"), 0) << "a pulled pad lets go of its stick";
  EXPECT_FALSE(Input::GetKey("PadA")) << "and of its buttons";
  Input::SetKey("PadB", true);
  EXPECT_TRUE(Input::GetKey("Escape")) << "B is the back key";
  Input::SetKey("PadB", false);
  EXPECT_FALSE(Input::GetKey("Escape"));
  Input::Reset();
}

TEST_F(PadPlayTest, APadGetsInDrivesAndChangesTheView) {
  Load();
  DriveParked();
  VehicleCamera* rig = Obj("CarCameraRig")->GetComponent<VehicleCamera>();
  ASSERT_TRUE(rig->playerCar);
  VehicleController* car = rig->playerCar.get();

  Axis("PadRightTrigger", 1);
  Axis("PadLeftX", -1);
  Engine::Get().Step(3);
  EXPECT_EQ(car->throttleInput, 1) << "the right trigger drives";
  EXPECT_LT(car->steerInput, -0.99f) << "the stick steers";
  Axis("PadRightTrigger", 0);
  Axis("PadLeftX", 0);
  Axis("PadLeftTrigger", 1);
  Engine::Get().Step(3);
  EXPECT_LT(car->throttleInput, 0) << "the left trigger brakes";
  Axis("PadLeftTrigger", 0);

  Button("PadY");
  EXPECT_EQ(Prefs::GetInt("RunView"), 1) << "Y changes the view";
  EXPECT_FALSE(Do({{"cmd", "input"}, {"axis", "PadRightX"}, {"value", 1}})["ok"]) << "an axis the game has no use for is refused";
}

TEST_F(PadPlayTest, StartPausesAndResumesAndAPlugOrPullPausesTheRun) {
  Load();
  PauseGHandler* pause = Pause();
  ASSERT_NE(pause, nullptr);
  Engine::Get().Step(2);
  Button("PadStart");
  EXPECT_TRUE(pause->isOpen()) << "Start pauses";
  EXPECT_EQ(Time::timeScale, 0);
  Button("PadStart");
  EXPECT_FALSE(pause->isOpen()) << "and resumes";
  EXPECT_EQ(Time::timeScale, 1);

  ASSERT_EQ(Do({{"cmd", "input"}, {"pad", true}})["ok"], true);
  Engine::Get().Step(2);
  EXPECT_TRUE(pause->isOpen()) << "a pad plugged in pauses the run";
  Button("PadStart");
  EXPECT_FALSE(pause->isOpen());
  ASSERT_EQ(Do({{"cmd", "input"}, {"pad", false}})["ok"], true);
  Engine::Get().Step(2);
  EXPECT_TRUE(pause->isOpen()) << "a pad pulled out pauses it too";
  EXPECT_FALSE(Do({{"cmd", "input"}, {"pad", "yes"}})["ok"]);
}


// The run's pause page is a menu like any other: the d-pad moves its focus and A presses, while
// on the road the keys and the pad stay the player's and no focus shows over the run's controls.
TEST_F(PadPlayTest, TheDpadAndAWorkThePausePageAndLeaveTheRunsControlsAlone) {
  Load();
  struct Watched {
    FocusNavigator nav;
    Watched() { Engine::Get().AddSystem(&nav); }
    ~Watched() { Engine::Get().RemoveSystem(&nav); }
  } focus;
  auto focused = [&] { return focus.nav.focused() ? focus.nav.focused()->gameObject->name : std::string(); };
  // The page has a resume button for the road and one for walking; the open one shows.
  auto resume = [] {
    for (const char* name : {"PauseResume", "Charresume"})
      for (GameObject* g : GameObject::FindAllByName(name))
        if (g->activeInHierarchy()) return std::string(name);
    return std::string("none");
  };
  PauseGHandler* pause = Pause();
  ASSERT_NE(pause, nullptr);
  Engine::Get().Step(2);
  EXPECT_TRUE(FocusNavigator::Reachable(UiLayout::Build(Screen::width, Screen::height)).empty())
      << "on foot every button on screen is the run's own";
  Button("PadDown");
  Button("UpArrow");
  EXPECT_EQ(focused(), "");

  Button("PadStart");
  ASSERT_TRUE(pause->isOpen());
  Button("PadDown");
  EXPECT_EQ(focused(), resume()) << "the first press shows the focus on RESUME";
  Button("PadRight");
  EXPECT_EQ(focused(), "PauseRetry");
  Button("PadDown");
  EXPECT_EQ(focused(), "PauseMoreGames");
  Button("PadLeft");
  EXPECT_EQ(focused(), "PauseHome");
  Button("PadUp");
  EXPECT_EQ(focused(), resume());
  Button("PadA");
  EXPECT_FALSE(pause->isOpen()) << "A pressed RESUME";
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(focused(), "") << "back on the road the focus is gone";

  // Driving, A gets out of the vehicle as before: no menu takes it.
  DriveParked();
  VehicleCamera* rig = Obj("CarCameraRig")->GetComponent<VehicleCamera>();
  ASSERT_TRUE(rig->playerCar);
  Button("PadDown");
  EXPECT_EQ(focused(), "");
}

}  // namespace
