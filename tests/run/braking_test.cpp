// Braking in a bend: a vehicle of the run at run speed on a flat floor, the player holding full
// steer and the brake until it stops. It slows and turns with its wheels, at most sliding a
// little; it never swaps ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/vehicle_templates.h"
#include "support/log_watch.h"

namespace {

struct BrakeCase {
  const char* vehicle;
  const char* brakeKey;  // "Space", or "DownArrow" (pulling back brakes while rolling forward)
  float steer;           // -1 full left, 1 full right
  float speed;           // metres per second when the steer goes on
  float bendFirst = 0;   // seconds of steering alone before the brake: braking in a bend
};

void PrintTo(const BrakeCase& c, std::ostream* os) {
  *os << c.vehicle << " " << c.brakeKey << " steer " << c.steer << " from " << c.speed << " m/s, " << c.bendFirst
      << " s into the bend";
}

class BrakingTest : public ::testing::TestWithParam<BrakeCase> {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Input::Reset();
    Log::SetEcho(false);
    Physics::gravity = Physics::defaultGravity();
    VehicleSettings::Get().ResetToDefaults();
    logs.Start();
  }
  void TearDown() override {
    Input::Reset();
    logs.Check();
    Engine::Get().Reset();
  }
  LogWatch logs;
};

float Heading(const Vector3& forward) { return std::atan2(forward.x, forward.z) * Mathf::Rad2Deg; }

TEST_P(BrakingTest, FullSteerAndFullBrakeSlowsTheVehicleWithoutSpinningIt) {
  const BrakeCase& c = GetParam();
  GameObject* floor = GameObject::Create("Floor");
  floor->transform.SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {3000, 1, 3000};

  VehicleSpec spec;
  for (const VehicleSpec& s : VehicleTemplates::LoadSpecs())
    if (s.name == c.vehicle) spec = s;
  ASSERT_EQ(spec.name, c.vehicle);
  GameObject* car = GameObject::Create(spec.name);
  car->transform.SetPosition({0, 0.6f, -1000});
  VehicleTemplates::Build(*car, spec);
  auto* controller = car->GetComponent<VehicleController>();
  auto* rb = car->GetComponent<Rigidbody>();
  Engine::Get().Step(60);  // settled on its wheels
  // The player is in: the vehicle's own enter/exit script hands it the controls.
  car->GetComponent<Kerrow_EnterExitCar>()->isPlayerIn = true;
  controller->SetCanControl(true);
  controller->StartEngine();
  rb->SetVelocity(car->transform.forward() * c.speed);
  Engine::Get().Step(2);

  Input::SetAxis("Horizontal", c.steer);
  Engine::Get().Step(int(c.bendFirst * 60));
  Input::SetKey(c.brakeKey, true);
  float last = Heading(car->transform.forward()), turned = 0, most = 0;
  double stoppedAfter = -1;
  for (int frame = 1; frame <= 60 * 20; ++frame) {
    Engine::Get().Step(1);
    float now = Heading(car->transform.forward());
    float d = now - last;
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    turned += d;
    last = now;
    most = std::max(most, std::fabs(turned));
    // Stopped: below walking pace, where pulling back would start reversing.
    if (rb->velocity().magnitude() < 1.0f) {
      stoppedAfter = frame / 60.0;
      break;
    }
  }
  EXPECT_GT(stoppedAfter, 0) << "still moving at " << rb->velocity().magnitude() << " m/s after 20 s";
  EXPECT_LT(most, 60.0f) << "the heading swung " << most << " degrees while braking";
  EXPECT_GT(turned * c.steer, 0.0f) << "it turns the way it is steered";
  EXPECT_GT(Vector3::Dot(car->transform.up(), Vector3::up()), 0.9f) << "on its wheels";
  RecordProperty("turned_degrees", std::to_string(most));
  RecordProperty("stopped_after_seconds", std::to_string(stoppedAfter));
}

// The starter, a heavy monster truck, the fast light ones at the top of the price list.
const BrakeCase kCases[] = {
    {"C1", "Space", 1, 30},      {"C1", "DownArrow", 1, 30}, {"C1", "Space", -1, 20},
    {"C33", "Space", 1, 30},     {"C19", "Space", -1, 38},   {"C19", "DownArrow", 1, 38},
    {"C30", "Space", 1, 40},     {"C30", "DownArrow", -1, 40}, {"C25", "Space", 1, 35},
    {"C1", "Space", 1, 30, 0.5f}, {"C19", "DownArrow", -1, 38, 0.5f}, {"C33", "Space", -1, 30, 0.5f},
};

INSTANTIATE_TEST_SUITE_P(RunVehicles, BrakingTest, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<BrakeCase>& info) {
  const BrakeCase& c = info.param;
  return std::string(c.vehicle) + (std::string(c.brakeKey) == "Space" ? "Space" : "Pull") + (c.steer > 0 ? "Right" : "Left") +
         std::to_string(int(c.speed)) + (c.bendFirst > 0 ? "InABend" : "");
});

}  // namespace
