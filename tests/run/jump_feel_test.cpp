// How a big jump feels: a long flight slows time for its landing and shows it from beside the
// landing place (unless the player has switched slow motion off), and a run is the same with
// slow motion as without; a landing shakes the picture as hard as it hit.
#include <algorithm>
#include <cmath>
#include <string>

#include "gameplay_fixture.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/storage/data_folder.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "results/level_complete.h"
#include "run/autopilot.h"
#include "run/cameras/camera_shake.h"
#include "run/jump_slow_motion.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/pause_g_handler.h"
#include "support/game_process.h"

namespace {

// What one drop of the driven vehicle onto the start deck showed.
struct Drop {
  float slowest = 1;          // the slowest pace of the clock
  bool flightViewShown = false;
  bool slowBeforeTouchdown = false;
  float touchdownMiss = -1;   // metres between the landing foreseen and the touchdown
  float shake = 0;            // the strongest shake
  int landings = 0;           // landings that shook the picture
  bool backToPace = false;    // two seconds after touchdown the clock runs at full pace again
  bool backToView = false;    // and the vehicle camera renders
};

class JumpFeelTest : public GameplayTest {
 protected:
  void SetUp() override {
    previous = DataFolder::Path();
    DataFolder::Set(folder.path());
    GameplayTest::SetUp();
  }
  void TearDown() override {
    GameplayTest::TearDown();
    DataFolder::Set(previous);
  }

  static VehicleController* Car() {
    Kerrow_EnterExitCar* car = Kerrow_EnterExitCar::obj.get();
    return car ? car->carController.get() : nullptr;
  }

  // The player in C1 at the ramp's start, then lifted `height` metres straight up, level, at rest.
  void LiftAndLetFall(float height) {
    VehicleController* car = Car();
    ASSERT_NE(car, nullptr);
    Transform& t = car->transform();
    t.SetPosition(t.position() + Vector3(0, height, 0));
    Engine::Get().NotifyTeleported(*car->gameObject);
  }

  Drop Fall(float height) {
    Drop out;
    LiftAndLetFall(height);
    VehicleController* car = Car();
    JumpSlowMotion* slow = JumpSlowMotion::inst.get();
    CameraShake* shake = GameObject::Find("CarCameraRig")->GetComponent<CameraShake>();
    Camera* flight = GameObject::Find("FlightCamera")->GetComponent<Camera>();
    Camera* rig = GameObject::Find("CarCameraRig")->GetComponent<Camera>();
    int startLandings = shake->landings;
    bool touched = false, flew = false;
    double touchedAt = 0;
    for (int frame = 0; frame < 60 * 30; ++frame) {
      Engine::Get().Step(1);
      out.slowest = std::min(out.slowest, Time::timeScale);
      out.shake = std::max(out.shake, shake->strength);
      if (Camera::main() == flight) out.flightViewShown = true;
      flew = flew || car->groundedWheels() == 0;
      if (flew && !touched && car->groundedWheels() > 0) {
        touched = true;
        touchedAt = Time::unscaledTime;
        out.slowBeforeTouchdown = Time::timeScale < 0.99f;
        if (slow->longJumps > 0) out.touchdownMiss = Vector3::Distance(slow->landingPoint(), car->transform().position());
      }
      if (touched && Time::unscaledTime - touchedAt >= 4.0) break;
    }
    EXPECT_TRUE(touched) << "the vehicle never came down from " << height << " m";
    out.landings = shake->landings - startLandings;
    out.backToPace = Time::timeScale == 1;
    out.backToView = Camera::main() == rig;
    return out;
  }

  TempDir folder;
  std::string previous;
};

// A long flight slows the clock before touchdown and shows the landing from the flight camera,
// then everything is as before; a hop slows nothing; with the setting off no drop slows the
// clock, though the long jump is seen all the same.
TEST_F(JumpFeelTest, OnlyALongFlightSlowsTimeAndTheSettingSwitchesItOff) {
  const struct {
    const char* name;
    float height;
    bool settingOn;
    int longJumps, moments;
  } cases[] = {{"a 40 m fall", 40, true, 1, 1}, {"a 3 m hop", 3, true, 0, 0}, {"a 40 m fall, slow motion off", 40, false, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::DeleteAll();
    if (!c.settingOn) JumpSlowMotion::SetEnabled(false);
    Load();
    DriveParked();
    Seconds(1);  // settled on the deck
    ASSERT_TRUE(JumpSlowMotion::inst);
    Drop d = Fall(c.height);
    EXPECT_EQ(JumpSlowMotion::inst->longJumps, c.longJumps);
    EXPECT_EQ(JumpSlowMotion::inst->moments, c.moments);
    bool slowed = c.moments > 0;
    EXPECT_EQ(d.slowest < 0.99f, slowed) << "slowest pace " << d.slowest;
    EXPECT_EQ(d.flightViewShown, slowed);
    if (slowed) {
      EXPECT_NEAR(d.slowest, 0.3f, 0.01f) << "the clock slows to three tenths";
      EXPECT_TRUE(d.slowBeforeTouchdown) << "the moment begins before the landing";
      EXPECT_GE(d.touchdownMiss, 0);
      EXPECT_LT(d.touchdownMiss, 4) << "the landing foreseen is where it came down";
    }
    EXPECT_TRUE(d.backToPace) << "the clock is back at full pace after the landing";
    EXPECT_TRUE(d.backToView) << "the vehicle camera is back after the landing";
  }
}

// Pausing in the moment stops the clock however slow it was; resumed, the moment goes on; a
// restart from the pause page opens the ramp at full pace.
TEST_F(JumpFeelTest, APauseInTheMomentStopsTheClockAndARestartRunsAtFullPace) {
  Load();
  DriveParked();
  Seconds(1);
  LiftAndLetFall(60);
  for (int frame = 0; frame < 60 * 10 && !JumpSlowMotion::inst->active(); ++frame) Engine::Get().Step(1);
  ASSERT_TRUE(JumpSlowMotion::inst->active());
  Engine::Get().Step(10);
  ASSERT_TRUE(LevelComplete::obj);
  PauseGHandler* menu = LevelComplete::obj->GetComponent<PauseGHandler>();
  ASSERT_NE(menu, nullptr);
  menu->ButtonActions("Pause");
  Engine::Get().Step(30);
  EXPECT_EQ(Time::timeScale, 0) << "paused";
  menu->ButtonActions("resume");
  Engine::Get().Step(2);
  EXPECT_GT(Time::timeScale, 0);
  EXPECT_LT(Time::timeScale, 1) << "the moment goes on after the pause";
  menu->ButtonActions("restart");
  Engine::Get().Step(5);
  EXPECT_EQ(Time::timeScale, 1);
  ASSERT_TRUE(JumpSlowMotion::inst);
  EXPECT_FALSE(JumpSlowMotion::inst->active());
}

// A whole run of the autopilot ends the same with slow motion on and off: the same ending at the
// same physics step, the vehicle in the same place. Slow motion only stretches the wall clock.
// Ramp 14's ferry is moved by its animation frame by frame, not step by step, so where it
// carries the vehicle may differ by a few centimetres when the frames fall differently.
TEST_F(JumpFeelTest, AnAutopilotRunEndsTheSameWithSlowMotionOnAndOff) {
  const struct {
    int ramp;
    float poseWithin;
  } ramps[] = {{6, 0.001f}, {14, 0.1f}};
  for (const auto [ramp, poseWithin] : ramps) {
    SCOPED_TRACE("ramp " + std::to_string(ramp));
    struct Ending {
      std::string how = "time";
      double gameTime = 0, wallTime = 0;
      Vector3 at;
      int moments = 0;
    } endings[2];
    for (int on = 0; on < 2; ++on) {
      TearDown();
      SetUp();
      Random::Seed(1);
      JumpSlowMotion::SetEnabled(on == 1);
      Load({{"SelectedRamp", ramp}, {"TotalRampsUnlocked", 18}});
      ASSERT_TRUE(Autopilot::inst);
      Autopilot::inst->vehicle = "C1";
      Autopilot::inst->SetOn(true);
      const double start = Time::fixedTime, wallStart = Time::unscaledTime;
      Ending& e = endings[on];
      for (int frame = 0; frame < 60 * 200; ++frame) {
        Engine::Get().Step(1);
        if (Prefs::GetInt("IsCompleted") == 1) e.how = "goal";
        else if (Prefs::GetInt("IsFailed") == 1) e.how = "fall";
        else continue;
        break;
      }
      e.gameTime = Time::fixedTime - start;
      e.wallTime = Time::unscaledTime - wallStart;
      if (VehicleController* car = Car()) e.at = car->gameObject->GetComponent<Rigidbody>()->position();
      e.moments = JumpSlowMotion::inst ? JumpSlowMotion::inst->moments : -1;
    }
    const Ending &off = endings[0], &on = endings[1];
    EXPECT_EQ(off.how, "goal");
    EXPECT_EQ(on.how, off.how);
    EXPECT_NEAR(on.gameTime, off.gameTime, 0.021) << "the run took a different time in slow motion";
    EXPECT_LT(Vector3::Distance(on.at, off.at), poseWithin) << "the vehicle ended somewhere else";
    EXPECT_EQ(off.moments, 0);
    EXPECT_GE(on.moments, 1) << "the ramp has a long jump";
    EXPECT_GT(on.wallTime, off.wallTime + 1.0) << "slow motion stretched the wall clock";
  }
}

// The shake grows with the landing's impact: none for a bump, full from a hard hit.
TEST(CameraShakeScale, GrowsWithTheImpactAndStopsAtFull) {
  const struct {
    float impact, strength;
  } cases[] = {{0, 0}, {3, 0}, {4, 0}, {8, 0.25f}, {12, 0.5f}, {20, 1}, {45, 1}};
  for (const auto& c : cases) EXPECT_NEAR(CameraShake::Strength(c.impact), c.strength, 1e-4f) << c.impact << " m/s";
  EXPECT_EQ(CameraShake::Duration(0), 0);
  EXPECT_GT(CameraShake::Duration(1), CameraShake::Duration(0.2f)) << "a harder landing shakes for longer";
  EXPECT_LE(CameraShake::Duration(1), 1.0f) << "a shake is short";
}

// In the run: a drop onto the deck shakes the picture as hard as the drop was high, a bump not
// at all, and the picture settles back where the vehicle camera puts it.
TEST_F(JumpFeelTest, ALandingShakesThePictureAsHardAsItHit) {
  JumpSlowMotion::SetEnabled(false);  // the shake alone
  Load();
  DriveParked();
  Seconds(1);
  float strength[3];
  int landings[3];
  const float heights[3] = {0.5f, 6, 25};
  for (int i = 0; i < 3; ++i) {
    Drop d = Fall(heights[i]);
    strength[i] = d.shake;
    landings[i] = d.landings;
  }
  EXPECT_EQ(landings[0], 0) << "a bump shakes nothing";
  EXPECT_EQ(strength[0], 0);
  EXPECT_EQ(landings[1], 1);
  EXPECT_EQ(landings[2], 1);
  EXPECT_GT(strength[1], 0.2f);
  EXPECT_GT(strength[2], strength[1] + 0.2f) << "the higher drop shakes harder";
  CameraShake* shake = GameObject::Find("CarCameraRig")->GetComponent<CameraShake>();
  EXPECT_EQ(shake->Offset(), Vector3::zero()) << "the shake is over";
}

}  // namespace
