// Ramp 14's crane ferry: the car that drives onto the ferry is held fast with the controls
// away, rides across the basin with it, is let go facing the way on (yaw 270, towards -x) and
// drives off onto the quay and on to the goal.
#include <functional>

#include "gameplay_fixture.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_camera.h"
#include "results/level_complete.h"
#include "run/autopilot.h"

namespace {

// On the dock's last straight, 14 m before the ferry moored at its end (348.05, 2166.77, 1275.86).
const Vector3 kDockApproach = {362.05f, 2167.8f, 1275.86f};

class CarriedSectionTest : public GameplayTest {
 protected:
  static bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += 0.05) {
      if (done()) return true;
      Seconds(0.05);
    }
    return done();
  }
};

TEST_F(CarriedSectionTest, TheFerryCarriesTheCarAcrossAndLetsItDriveOffFacingTheQuay) {
  Load({{"SelectedRamp", 14}, {"TotalRampsUnlocked", 14}});
  DriveParked();
  GameObject* car = CharInit::_inst->playerVehicle.get();
  ASSERT_NE(car, nullptr);
  GameObject* ferry = Obj("Ramps/Ramp14/CraneDock/Ferry");
  ASSERT_NE(ferry, nullptr);
  auto* rb = car->GetComponent<Rigidbody>();

  // Put down on the dock's last straight, 14 m before the ferry, heading for it.
  car->transform.SetPosition(kDockApproach);
  car->transform.SetRotation(Quaternion::Euler(0, 270, 0));
  Engine::Get().NotifyTeleported(*car);
  EnterStartStunts::startedstunts = true;  // the stunt started at the top
  Autopilot::inst->vehicle = "C1";
  Autopilot::inst->SetOn(true);

  ASSERT_TRUE(RunUntil([&] { return car->parent() == ferry; }, 6)) << "the car reaches the ferry";
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeAll);
  EXPECT_FALSE(Shown("Canvas/MobileControls"));
  EXPECT_EQ(VehicleCamera::FindFirst()->distance, 16);
  EXPECT_EQ(VehicleCamera::FindFirst()->height, 8);
  Vector3 onDeck = car->transform.localPosition;
  EXPECT_NEAR(onDeck.z, 0, 3) << "held near the middle of the deck";

  // The crane lifts the ferry and swings it 40 m across and 8 m down; the car rides along.
  Seconds(1.5);
  EXPECT_EQ(Autopilot::inst->phase, "held");
  Seconds(2.5);
  EXPECT_LT(ferry->transform.position().x, kDockApproach.x - 14 - 20);
  EXPECT_LT(Vector3::Distance(car->transform.localPosition, onDeck), 0.01f) << "still where it was put on the deck";
  EXPECT_FALSE(LevelComplete::obj && LevelComplete::obj->pageOpened()) << "a ride is not a stunt come to rest";

  // At the far side the screen fades, the car is turned to face the quay and let go.
  ASSERT_TRUE(RunUntil([&] { return Shown("Canvas/MobileControls"); }, 4)) << "the controls come back";
  EXPECT_FALSE(rb->isKinematic);
  EXPECT_EQ(rb->constraints, RigidbodyConstraints::None);
  EXPECT_FALSE(Shown("Canvas/FadeCanvas"));
  EXPECT_LT(Quaternion::Angle(car->transform.rotation(), Quaternion::Euler(0, 270, 0)), 1.0f);
  EXPECT_EQ(VehicleCamera::FindFirst()->height, 4.5f) << "the usual chase view";
  EXPECT_FLOAT_EQ(VehicleCamera::FindFirst()->distance, 10);
  float released = car->transform.position().x;

  // The car drives off the ferry onto the quay, and on over the last kicker into the goal.
  Seconds(4);
  EXPECT_LT(car->transform.position().x, released - 15) << "driven off towards -x";
  EXPECT_EQ(Autopilot::inst->phase, "driving");
  ASSERT_TRUE(RunUntil([] { return Prefs::GetInt("IsCompleted") == 1 || Prefs::GetInt("IsFailed") == 1; }, 30));
  EXPECT_EQ(Prefs::GetInt("IsCompleted"), 1);
}

}  // namespace
