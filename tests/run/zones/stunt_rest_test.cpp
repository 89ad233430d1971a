// After the stunt has started, the vehicle coming to rest ends the run on the classic results
// page. At rest means on its wheels or its body against the ground, and barely moving for a
// while: a vehicle at the top of its jump, rolling on or crawling up a slope is not.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/vehicle/vehicle_controller.h"
#include "run/vehicle_templates.h"
#include "run/zones/zones_fixture.h"

namespace zones_test {
namespace {

// A moment of the run after the stunt start: how the vehicle is put there, what the driver does,
// how long it is watched and whether that is a vehicle at rest.
struct Moment {
  const char* name;
  Vector3 position;
  Vector3 rotation;  // Euler degrees
  Vector3 velocity;
  double seconds;
  bool atRest;
  float holdSpeed = 0;  // the driver holds this speed (m/s) on the throttle, or 0: hands off, brakes on
  bool sameXY = false;  // two frames in a row share x and y exactly: no rest all the same
};

void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

// The slope: 12 degrees, rising along +z from its foot at z = 40, off to the side at x = 60.
constexpr float kSlope = 12;

class StuntRestTest : public ZonesFixture, public ::testing::WithParamInterface<Moment> {
 protected:
  static void Course() {
    GameObject* slope = Zone("Slope", {0, 0, 0}, {20, 1, 80}, "Untagged", /*trigger=*/false);
    slope->transform.SetRotation(Quaternion::Euler(-kSlope, 0, 0));
    // Its top face starts at ground level at z = 40 and climbs along +z.
    float half = 40, up = 0.5f;
    float s = std::sin(kSlope * Mathf::Deg2Rad), c = std::cos(kSlope * Mathf::Deg2Rad);
    slope->transform.SetPosition({60, half * s - up * c, 40 + half * c + up * s});
    GameObject::Create("Driver");
    GameObject* vehicle = GameObject::Create("C1");
    vehicle->transform.SetPosition({0, 0.5f, 100});
    VehicleTemplates::Build(*vehicle, VehicleSpec{});
  }

  // The player drives C1 and the stunt has started (which leaves an overturned vehicle where it is).
  void Drive() {
    Load(Course);
    Kerrow_EnterExitCar::PutPlayerInto(Obj("C1"), Obj("Driver"));
    Engine::Get().Step(1);
    vehicle = Obj("C1");
    car = vehicle->GetComponent<Kerrow_EnterExitCar>();
    controller = vehicle->GetComponent<VehicleController>();
    ASSERT_TRUE(car->isPlayerIn);
    controller->externalInput = true;
    EnterStartStunts::startedstunts = true;
    VehicleSettings::Get().autoReset = false;
  }

  GameObject* vehicle = nullptr;
  Kerrow_EnterExitCar* car = nullptr;
  VehicleController* controller = nullptr;
};

// At rest means slower than 0.5 m/s, under a walking pace, for a second of game time.
constexpr float kRestSpeed = 0.5f;
constexpr double kRestTime = 1.0;

TEST_P(StuntRestTest, OnlyAVehicleAtRestOpensTheClassicPage) {
  const Moment& m = GetParam();
  ASSERT_NO_FATAL_FAILURE(Drive());
  vehicle->transform.SetPosition(m.position);
  vehicle->transform.SetRotation(Quaternion::Euler(m.rotation));
  Engine::Get().NotifyTeleported(*vehicle);
  auto* rb = vehicle->GetComponent<Rigidbody>();
  rb->SetVelocity(m.velocity);
  controller->brakeInput = m.holdSpeed > 0 ? 0.0f : 1.0f;

  Vector3 last = vehicle->transform.position();
  bool sameXY = false;
  double start = Time::time, movedLast = 0, opened = -1;
  float slowest = 1e9f;
  while (Time::time - start < m.seconds) {
    if (m.holdSpeed > 0) controller->throttleInput = std::clamp((m.holdSpeed - controller->speed()) * 2.0f, 0.0f, 1.0f);
    Engine::Get().Step(1);
    double t = Time::time - start;
    Vector3 p = vehicle->transform.position();
    sameXY = sameXY || (p.x == last.x && p.y == last.y);
    last = p;
    float speed = rb->velocity().magnitude();
    if (speed >= kRestSpeed) movedLast = t;
    if (t > 1) slowest = std::min(slowest, speed);
    if (opened < 0 && ClassicPageShown()) opened = t;
  }
  if (m.sameXY) {
    ASSERT_TRUE(sameXY) << m.name << ": the moment did not come about";
  }
  if (m.rotation.z == 180) {
    // Only its body touches the ground: no wheel does.
    EXPECT_LT(vehicle->transform.up().y, -0.9f) << m.name;
    EXPECT_EQ(controller->groundedWheels(), 0) << m.name;
  }
  if (m.holdSpeed > 0) {
    EXPECT_GT(slowest, kRestSpeed) << m.name << ": the driver let it slow down to a rest";
  }
  EXPECT_EQ(ClassicPageShown(), m.atRest) << m.name << ": the page opened after " << opened << " s";
  if (m.atRest) {
    EXPECT_GE(opened - movedLast, kRestTime - 0.05) << m.name << ": the page opened before a second at rest";
    EXPECT_LE(opened - movedLast, kRestTime + 0.5) << m.name;
  }
}

const Moment kMoments[] = {
    // High above the ground, as the ramps' jumps are: at the top x and y repeat for a frame.
    {"ApexOfAStraightJump", {0, 2400, -100}, {0, 0, 0}, {0, 12, 12}, 2.4, false, 0, true},
    // Laid on its roof on the ground.
    {"UpsideDownOnTheGround", {0, 1.6f, -100}, {0, 0, 180}, {0, 0, 0}, 4, true},
    {"StoppedOnTheLanding", {0, 3, -100}, {0, 0, 0}, {0, -2, 8}, 6, true},
    {"CrawlingUphill", {60, 1.3f, 44}, {-kSlope, 0, 0}, {0, 0, 1}, 6, false, 1.0f},
    {"RollingStraightAlongZ", {0, 0.6f, -150}, {0, 0, 0}, {0, 0, 3}, 4, false, 3.0f, true},
};

INSTANTIATE_TEST_SUITE_P(Moments, StuntRestTest, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zones_test
