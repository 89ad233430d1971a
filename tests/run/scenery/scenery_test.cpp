// The moving scenery: rotation and pendulum rules, the helicopter's pointer band, the ramp's
// random material and theme, the random pipe set, the scrolling texture.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/screen.h"
#include "run/scenery/heli_movement.h"
#include "run/scenery/material_change.h"
#include "run/scenery/random_selector.h"
#include "run/scenery/rotate_object.h"
#include "run/scenery/uv_mapping.h"

namespace {

// Checks the small scenery components by building objects in an empty engine, stepping a set
// number of frames and comparing transforms, materials and visibility. Reset, cleared input and a
// fixed random seed come before each test, so random draws repeat from run to run. Settings are
// assigned before the first step, since that is when the components take them up and make their
// draws. HeliTest adds a camera, a helicopter with a rotor, and a frame time of its own that it
// must put back.
class SceneryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    Input::Reset();
    Random::Seed(5);
    // Taken after the reset, so ErrorsLogged looks only at lines written during the current test.
    logMark = Log::Count();
  }
  void TearDown() override {
    Engine::Get().Reset();
    Input::Reset();
  }
  // Angle in (-180, 180] of a local Euler angle.
  static float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }
  bool ErrorsLogged() const {
    for (auto& line : Log::Since(logMark))
      if (line.level == LogLevel::Error) return true;
    return false;
  }
  std::size_t logMark = 0;
};

TEST_F(SceneryTest, RotationTurnsByItsSpeedEveryFrameAndNotAtAllAtSpeedZero) {
  // No axis or speed is set on this one, so it also pins down that the defaults leave an object
  // unturned.
  auto* still = GameObject::Create("Still")->AddComponent<RotateObject>();
  auto* turning = GameObject::Create("Turning")->AddComponent<RotateObject>();
  turning->axis = RotationAxis::Y;
  turning->speed = 2;
  Engine::Get().Step(10);
  EXPECT_EQ(still->transform().localRotation, Quaternion::identity());
  // Per frame, whatever the frame lasts: ten frames, twenty degrees about its own y.
  EXPECT_NEAR(Quaternion::Angle(turning->transform().localRotation, Quaternion::Euler(0, 20, 0)), 0, 0.05f);
}

TEST_F(SceneryTest, PendulumSwingsBetweenItsBoundsAndIgnoresSpeed) {
  GameObject* arm = GameObject::Create("Arm");
  arm->transform.SetLocalEulerAngles({0, 0, 10});
  auto* swing = arm->AddComponent<RotateObject>();
  swing->r_type = Typee::Pendulum;
  // The swing is centred on the starting angle: 10 - 30 = -20 and 10 + 30 = 40 are the bounds
  // checked below.
  swing->pendulum_dist = 30;
  swing->pendumum_time = 1;
  // Under the rotation rule this would turn the arm 50 degrees a frame, so any use of it would
  // break the bounds.
  swing->speed = 50;
  Engine::Get().Step(1);
  // The first frame already puts the arm at its lower bound and not at its starting 10 degrees.
  // Signed turns a reading of 340 into -20.
  EXPECT_NEAR(Signed(arm->transform.localEulerAngles().z), -20, 1.5f);
  float lowest = 180, highest = -180;
  // At 60 frames a second this covers three seconds, enough to meet both bounds with a swing time
  // of 1.
  for (int i = 0; i < 180; ++i) {
    Engine::Get().Step(1);
    float z = Signed(arm->transform.localEulerAngles().z);
    lowest = std::min(lowest, z);
    highest = std::max(highest, z);
    EXPECT_NEAR(arm->transform.localEulerAngles().x, 0, 0.01f);
  }
  EXPECT_NEAR(lowest, -20, 1.5f);
  EXPECT_NEAR(highest, 40, 1.5f);
}

class HeliTest : public SceneryTest {
 protected:
  void SetUp() override {
    // The base set-up goes first because its engine reset would otherwise discard the objects
    // created below.
    SceneryTest::SetUp();
    Engine::Get().frameTime = 0.02;  // one frame, one physics step
    GameObject* cam = GameObject::Create("MainCamera");
    cam->AddComponent<Camera>();  // at the origin looking along +z
    heli = GameObject::Create("Heli")->AddComponent<HeliMovement>();
    rotor = GameObject::Create("Rotor", heli->gameObject);
    heli->topHelix = rotor;
    heli->speed = 0.1f;
    heli->toleranceY = 10;
  }
  void TearDown() override {
    SceneryTest::TearDown();
    // The frame time is engine-wide, and tests such as the pendulum's count on 60 frames a second,
    // so it is restored by hand.
    Engine::Get().frameTime = 1.0 / 60.0;
  }
  HeliMovement* heli = nullptr;
  GameObject* rotor = nullptr;
};

TEST_F(HeliTest, StartDoublesTheSpeedRoughlyAndVariesTheBand) {
  // The draws happen on the first step. A speed of 0.1 becomes 0.2 give or take 0.03, and a band
  // of 10 becomes 20 give or take 3; the tiny extra margins absorb float rounding.
  Engine::Get().Step(1);
  EXPECT_GE(heli->speed, 0.2f - 0.03f - 1e-5f);
  EXPECT_LE(heli->speed, 0.2f + 0.03f + 1e-5f);
  EXPECT_GE(heli->toleranceY, 17 - 1e-4f);
  EXPECT_LE(heli->toleranceY, 23 + 1e-4f);
}

TEST_F(HeliTest, PointerOutsideOrOnTheEdgeKeepsItsHeight) {
  // Exactly 0 and exactly the width or height count as outside, as does a negative position.
  const Vector2 outside[] = {{0, 300}, {float(Screen::width), 300}, {600, 0}, {600, float(Screen::height)}, {-5, -5}};
  for (Vector2 p : outside) {
    // Packs both coordinates into one number for the failure message: (600, 0) prints as 6000000.
    SCOPED_TRACE(p.x * 10000 + p.y);
    Input::SetMousePosition(p);
    heli->transform().SetPosition({0, 50, 100});
    Engine::Get().Advance(0.2);
    Vector3 at = heli->transform().position();
    EXPECT_FLOAT_EQ(at.y, 50);
    // Forward flight must go on, so the unchanged height is not just a helicopter standing still.
    EXPECT_GT(at.x, 0);
  }
}

TEST_F(HeliTest, ClimbsUntilAboveThePointersBandThenSinks) {
  Engine::Get().Step(1);  // started: the speed and band are drawn now
  float speed = heli->speed, band = heli->toleranceY;
  // The screen's middle row is at the camera's height 100 m ahead: y = 0.
  Input::SetMousePosition({640, 360});
  // With a speed of 0.2 and a band of 20, a start at 25 sinks to 24.8, one at 19 climbs to 19.2
  // and one at -30 climbs to -29.8. The second case shows that it keeps climbing past the
  // pointer's height until it leaves the top of the band.
  struct {
    float y, dy;
  } cases[] = {{band + 5, -speed}, {band - 1, speed}, {-30, speed}};
  for (auto c : cases) {
    SCOPED_TRACE(c.y);
    heli->transform().SetPosition({0, c.y, 100});
    Quaternion rotorBefore = rotor->transform.localRotation;
    Engine::Get().Step(1);
    EXPECT_NEAR(heli->transform().position().y, c.y + c.dy, 1e-3f);
    EXPECT_NEAR(heli->transform().position().x, speed, 1e-3f);
    // At a speed of 0.2 the rotor turns 40 degrees in the one step. Even the largest draw, 0.23,
    // gives 46, well below the 180 at which the angle between two rotations becomes ambiguous.
    EXPECT_NEAR(Quaternion::Angle(rotorBefore, rotor->transform.localRotation), speed * 200, 0.1f);
  }
}

TEST_F(SceneryTest, EveryRampSharesOneMaterialAndOneThemeShows) {
  for (int seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE(seed);
    Engine::Get().Reset();
    Random::Seed(seed);
    auto* look = GameObject::Create("RampLook")->AddComponent<MaterialChange>();
    // The materials differ only in red, which is enough for a colour comparison to tell which one
    // a ramp received.
    for (float r : {0.1f, 0.4f, 0.7f, 0.9f}) {
      Material m;
      m.color = {r, 0.5f, 0.5f, 1};
      look->matAll.push_back(m);
    }
    for (int i = 0; i < 3; ++i) {
      GameObject* ramp = GameObject::Create("Track" + std::to_string(i));
      ramp->AddComponent<MeshRenderer>();
      look->rampAll.emplace_back(ramp);
      GameObject* theme = GameObject::Create("Theme" + std::to_string(i));
      // Themes start hidden, so the one found active must have been switched on by the component.
      theme->SetActive(false);
      look->themes.emplace_back(theme);
    }
    Engine::Get().Step(1);
    ASSERT_GE(look->matCount, 0);
    // matCount holds the index of the drawn material, so with four materials it must lie from 0 to
    // 3.
    ASSERT_LT(look->matCount, 4);
    for (auto& ramp : look->rampAll)
      EXPECT_EQ(ramp->GetComponent<MeshRenderer>()->material.color, look->matAll[look->matCount].color);
    int shown = 0;
    for (auto& theme : look->themes) shown += theme->activeSelf();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(look->themes[look->themeCount]->activeSelf());
  }
}

TEST_F(SceneryTest, OneMaterialIsAlwaysTheOneUsed) {
  auto* look = GameObject::Create("RampLook")->AddComponent<MaterialChange>();
  Material only;
  only.color = {0.2f, 0.3f, 0.4f, 1};
  // Only one index can be drawn, and the themes list stays empty, so the step must also cope with
  // having no theme to show.
  look->matAll = {only};
  GameObject* ramp = GameObject::Create("Track");
  ramp->AddComponent<MeshRenderer>();
  look->rampAll = {Ref<GameObject>(ramp)};
  Engine::Get().Step(1);
  EXPECT_EQ(look->matCount, 0);
  EXPECT_EQ(ramp->GetComponent<MeshRenderer>()->material.color, only.color);
}

TEST_F(SceneryTest, ExactlyOnePipeSetStaysVisibleAndAllGetChosen) {
  // Kept across all seeds to show that no pipe set is out of reach. With an even draw, a given set
  // would be missed thirty times with a chance of (2/3)^30, about five in a million, and fixed
  // seeds make the outcome repeatable.
  std::set<int> chosen;
  for (int seed = 1; seed <= 30; ++seed) {
    Engine::Get().Reset();
    Random::Seed(seed);
    auto* selector = GameObject::Create("PipeChooser")->AddComponent<RandomSelector>();
    // The sets are created active, so it is the component that has to hide the other two.
    for (int i = 0; i < 3; ++i) selector->pipes.emplace_back(GameObject::Create("Pipes" + std::to_string(i)));
    Engine::Get().Step(1);
    int visible = 0;
    for (int i = 0; i < 3; ++i)
      if (selector->pipes[i]->activeSelf()) {
        ++visible;
        chosen.insert(i);
      }
    EXPECT_EQ(visible, 1) << "seed " << seed;
  }
  EXPECT_EQ(chosen.size(), 3u);
}

TEST_F(SceneryTest, AnEmptyPipeListIsReportedNotChosenFrom) {
  GameObject::Create("PipeChooser")->AddComponent<RandomSelector>();
  Engine::Get().Step(1);
  EXPECT_TRUE(ErrorsLogged());
}

TEST_F(SceneryTest, TextureScrollsUpFromZeroKeepingItsSidewaysOffset) {
  GameObject* belt = GameObject::Create("Belt");
  auto* look = belt->AddComponent<MeshRenderer>();
  // The starting y of 0.8 must be dropped: one second at 0.5 gives 0.5, where scrolling on from
  // the old offset would give 1.3. The x of 0.25 must survive.
  look->material.textureOffset = {0.25f, 0.8f};
  auto* uv = belt->AddComponent<UVMapping>();
  uv->speedOfMapping = 0.5f;
  Engine::Get().frameTime = 0.02;
  Engine::Get().Step(50);  // one second
  Engine::Get().frameTime = 1.0 / 60.0;
  EXPECT_FLOAT_EQ(look->material.textureOffset.x, 0.25f);
  // One frame scrolls 0.5 * 0.02 = 0.01, so the tolerance allows for being a single frame early or
  // late.
  EXPECT_NEAR(look->material.textureOffset.y, 0.5f, 0.011f);
}

}  // namespace
