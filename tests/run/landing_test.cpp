// How a vehicle from the table lands on flat ground after a jump: flat on its wheels it rolls on
// with most of its speed, nose first it tumbles, and the damage the run records follows how
// hard it hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/run_stats.h"
#include "run/vehicle_templates.h"
#include "support/log_watch.h"

namespace {

struct Landing {
  float touchDownPitch = 0;  // degrees, nose down positive, at the first wheel or body contact
  float touchDownSpeed = 0;  // forward speed over the ground then
  float speedAfter = 0;      // forward speed over the ground one second later
  float mostTurned = 0;      // degrees, the most the vehicle's up ever leaned from the world's up
  float finalUp = 1;         // the vehicle's up against the world's up, two seconds after touch-down
  int damage = 0;
};

class LandingTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    Physics::gravity = Physics::defaultGravity();
    VehicleSettings::Get().ResetToDefaults();
    VehicleSettings::Get().autoReset = false;  // an overturned vehicle stays on its roof
    Engine::Get().frameTime = Time::fixedDeltaTime;  // one physics step a frame
    logs.Start();
  }
  void TearDown() override {
    logs.Check();
    Engine::Get().Reset();
    VehicleSettings::Get().ResetToDefaults();
  }

  // Drops the named vehicle from `height` (its wheels' bottom above the ground) at 25 m/s along
  // +z, pitched nose down by `pitch` degrees; with `noseDown` the driver holds the nose down.
  Landing Drop(const std::string& name, float height, float pitch, bool noseDown) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform.SetPosition({0, -1, 0});
    ground->AddComponent<BoxCollider>()->size = {60, 2, 600};

    VehicleSpec spec;
    for (const VehicleSpec& s : VehicleTemplates::LoadSpecs())
      if (s.name == name) spec = s;
    EXPECT_EQ(spec.name, name);
    GameObject* root = GameObject::Create(name);
    root->transform.SetPosition({0, height + 0.5f, -200});
    root->transform.SetRotation(Quaternion::Euler(pitch, 0, 0));
    VehicleTemplates::Build(*root, spec);
    auto* stats = root->AddComponent<RunStats>();
    auto* car = root->GetComponent<VehicleController>();
    auto* rb = root->GetComponent<Rigidbody>();
    root->GetComponent<Kerrow_EnterExitCar>()->isPlayerIn = true;  // driven, as after the drive start
    car->SetCanControl(true);
    car->externalInput = true;
    car->pitchInput = noseDown ? 1.0f : 0.0f;
    rb->SetVelocity({0, 0, 25});

    Landing out;
    auto groundSpeed = [&] { return rb->velocity().z; };
    auto lean = [&] { return std::acos(std::clamp(Vector3::Dot(root->transform.up(), Vector3::up()), -1.0f, 1.0f)) * Mathf::Rad2Deg; };
    int touchDown = -1;
    for (int step = 0; step < 600; ++step) {
      float y = root->transform.position().y, pitchNow = std::asin(std::clamp(-root->transform.forward().y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
      float speedNow = groundSpeed(), fallNow = rb->velocity().y;
      Engine::Get().Step(1);
      // Gravity alone takes 0.2 m/s a step off the vertical speed; anything less is a touch.
      bool contact = car->groundedWheels() > 0 || rb->velocity().y > fallNow - 0.1f;
      if (touchDown < 0 && contact) {
        touchDown = step;
        out.touchDownPitch = pitchNow;
        out.touchDownSpeed = speedNow;
        EXPECT_LT(y, 3.0f) << name << " touched something in the air";
      }
      if (touchDown < 0) continue;
      out.mostTurned = std::max(out.mostTurned, lean());
      if (step == touchDown + 50) out.speedAfter = groundSpeed();
      if (step == touchDown + 100) break;
    }
    EXPECT_GE(touchDown, 0) << name << " never landed";
    out.finalUp = Vector3::Dot(root->transform.up(), Vector3::up());
    out.damage = stats->damage;
    GameObject::Destroy(root);
    GameObject::Destroy(ground);
    Engine::Get().Step(1);
    return out;
  }

  LogWatch logs;
};

TEST_P(LandingTest, AFlatLandingRollsOnANoseFirstOneTumblesAndDamageFollowsTheImpact) {
  const std::string name = GetParam();
  Landing flat = Drop(name, 8, 0, false);
  EXPECT_NEAR(flat.touchDownPitch, 0, 10) << name;
  EXPECT_GE(flat.speedAfter, 0.75f * flat.touchDownSpeed) << name << " lost its speed on a flat landing";
  EXPECT_LT(flat.mostTurned, 30) << name << " did not stay on its wheels";
  EXPECT_GT(flat.finalUp, 0.95f) << name;

  Landing nose = Drop(name, 8, 55, true);
  EXPECT_GE(nose.touchDownPitch, 45) << name << " was righted in the air";
  EXPECT_LE(nose.touchDownPitch, 60) << name;
  bool pitchedOver = nose.mostTurned > 90 || nose.finalUp < 0;
  bool stopped = nose.speedAfter < 0.5f * nose.touchDownSpeed;
  EXPECT_TRUE(pitchedOver || stopped) << name << " landed nose first as if flat: turned " << nose.mostTurned
                                      << " degrees, speed " << nose.touchDownSpeed << " -> " << nose.speedAfter;

  // Damage grows with the drop: none from a bump, some from a storey, more from a house.
  Landing soft = Drop(name, 1.5f, 0, false), middle = Drop(name, 4, 0, false);
  EXPECT_EQ(soft.damage, 0) << name << " was hurt by a bump";
  EXPECT_GT(middle.damage, soft.damage) << name;
  EXPECT_GT(flat.damage, middle.damage) << name;
  EXPECT_LT(flat.damage, 100) << name;
  EXPECT_GT(nose.damage, flat.damage) << name << " a nose-first landing hurts more than a flat one from the same height";
  RecordProperty("damage_" + name, std::to_string(soft.damage) + " / " + std::to_string(middle.damage) + " / " +
                                        std::to_string(flat.damage) + " flat from 1.5 / 4 / 8 m, " +
                                        std::to_string(nose.damage) + " nose first from 8 m");
}

INSTANTIATE_TEST_SUITE_P(Vehicles, LandingTest, ::testing::Values("C1", "C33"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
