// The stunt start and the camera zones.
#include "run/zones/zones_fixture.h"

namespace zones_test {
namespace {

// Checks what happens when the car meets a stunt start or camera zone, and how long a changed view
// lasts. Zones are built in the function given to Load; the car is then dropped onto one, or the
// zone's methods are called directly to isolate the timing. Views are sampled just before and just
// after the expected moment, which pins a delay without depending on an exact frame.
class CameraZonesTest : public ZonesFixture {};

TEST_F(CameraZonesTest, DrivingIntoTheStuntStartStartsTheStunt) {
  Load([] { Zone("StuntStart", {0, 1.5f, 0})->AddComponent<EnterStartStunts>(); });
  // This and the dashboard are set to the opposite of what is expected later, so the checks prove
  // that the zone changed them.
  VehicleSettings::Get().autoReset = true;  // as the drive start leaves it
  Obj("Dashboard")->SetActive(true);
  DropOnto(Obj("StuntStart"));
  ASSERT_TRUE(RunUntil([] { return EnterStartStunts::startedstunts; }));
  EXPECT_GE(Lines("calling level complete"), 1);
  EXPECT_FALSE(VehicleSettings::Get().autoReset);
  EXPECT_FALSE(Shown("Dashboard"));
  EXPECT_EQ(Obj("Dashboard")->transform.position(), Vector3(2000, 0, 0));
  EXPECT_FALSE(Shown("Home"));
  // The test assigned neither reference, so the zone must have found both objects itself.
  auto* zone = Obj("StuntStart")->GetComponent<EnterStartStunts>();
  EXPECT_EQ(zone->dashboard.get(), Obj("Dashboard"));
  EXPECT_EQ(zone->SSS.get(), Obj("Home"));

  // The next run starts without it: the scene's run set-up clears it.
  SceneManager::LoadScene(kScene);
  Engine::Get().Step(1);
  EXPECT_FALSE(EnterStartStunts::startedstunts);
}

TEST_F(CameraZonesTest, SwitchCamShowsTheWheelViewForFiveSeconds) {
  Load([] { Zone("StuntStart", {0, 1.5f, 0})->AddComponent<EnterStartStunts>(); });
  auto* zone = Obj("StuntStart")->GetComponent<EnterStartStunts>();
  zone->SwitchCam();
  EXPECT_EQ(Cam()->cameraMode, VehicleCameraMode::Wheel);
  // Samples at 4.9 and 5.1 seconds bracket the five-second return.
  Seconds(4.9);
  EXPECT_EQ(Cam()->cameraMode, VehicleCameraMode::Wheel);
  Seconds(0.2);
  EXPECT_EQ(Cam()->cameraMode, VehicleCameraMode::Chase);
}

TEST_F(CameraZonesTest, ResetCamRestoresTheChaseViewOncePerZone) {
  Load([] {
    Zone("StuntStartA", {0, 1.5f, 0})->AddComponent<EnterStartStunts>();
    Zone("StuntStartB", {20, 1.5f, 0})->AddComponent<EnterStartStunts>();
  });
  auto* a = Obj("StuntStartA")->GetComponent<EnterStartStunts>();
  auto* b = Obj("StuntStartB")->GetComponent<EnterStartStunts>();
  Cam()->ChangeCamera(VehicleCameraMode::Wheel);
  a->ResetCam();
  EXPECT_EQ(Cam()->cameraMode, VehicleCameraMode::Chase);
  EXPECT_TRUE(a->reset);

  // A second switch on the same zone keeps the wheel view: its reset is used up.
  a->SwitchCam();
  // Waits past the five seconds at which SwitchCam would normally return to the chase view.
  Seconds(5.5);
  EXPECT_EQ(Cam()->cameraMode, VehicleCameraMode::Wheel);

  // The second zone has its own reset flag, so it can still restore the view.
  b->ResetCam();
  EXPECT_EQ(Cam()->cameraMode, VehicleCameraMode::Chase);
}

TEST_F(CameraZonesTest, TheCamChange2ZoneShowsTheWheelViewForTwoAndAHalfSeconds) {
  Load([] {
    Zone("CamChange2", {0, 1.5f, 0});
    Zone("CamChange3", {30, 1.5f, 0});
    Zone("Other", {60, 1.5f, 0});
  });
  EXPECT_EQ(CheckTrigger::obj.get(), car->GetComponent<CheckTrigger>());
  // These zones are built like CamChange2 apart from name and place, so the name must decide, and
  // a near match such as CamChange3 must not count.
  for (const char* name : {"CamChange3", "Other"}) {
    DropOnto(Obj(name));
    Seconds(1.5);
    EXPECT_EQ(Cam()->cameraMode, VehicleCameraMode::Chase) << name;
  }

  DropOnto(Obj("CamChange2"));
  ASSERT_TRUE(RunUntil([] { return Cam()->cameraMode == VehicleCameraMode::Wheel; }));
  // Counted from the frame where the wheel view was first seen: 2.4 seconds is still inside the
  // period, 2.6 is past it.
  Seconds(2.4);
  EXPECT_EQ(Cam()->cameraMode, VehicleCameraMode::Wheel);
  Seconds(0.2);
  EXPECT_EQ(Cam()->cameraMode, VehicleCameraMode::Chase);
}

}  // namespace
}  // namespace zones_test
