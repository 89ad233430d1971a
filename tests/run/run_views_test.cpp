// The player's view cycle in a run: C steps through the chase, hood, wheel and side views, the
// choice is kept for the next run, and the camera zones still take the view while they hold it.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/input.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/cameras/run_views.h"
#include "run/check_trigger.h"
#include "gameplay_fixture.h"

namespace {

// Each press is checked against the stored RunView number, the object whose camera is the main one
// and the rig's cameraMode. Chase (0) and wheel (2) share CarCameraRig and differ in cameraMode
// alone, while hood (1) and side (3) have cameras of their own under RunCameras. So neither the
// rendering object nor the mode is enough by itself to tell the views apart. Apart from the
// on-foot case, the tests park the player in a vehicle before they look at the view.
class RunViewsTest : public GameplayTest {
 protected:
  void TearDown() override {
    // Key state sits behind static calls, so it is cleared here to keep a key from carrying over
    // into the next test.
    Input::Reset();
    GameplayTest::TearDown();
  }
  // The key is down for one step and up for the next, so pressing the same key again counts as a
  // new press. Each call moves the run on by two steps.
  static void Press(const std::string& key) {
    Input::SetKey(key, true);
    Engine::Get().Step(1);
    Input::SetKey(key, false);
    Engine::Get().Step(1);
  }
  static VehicleCamera* Rig() { return Obj("CarCameraRig")->GetComponent<VehicleCamera>(); }
  static GameObject* Rendering() {
    Camera* cam = Camera::main();
    return cam ? cam->gameObject : nullptr;
  }
  static Vector3 CarAt() { return Rig()->playerCar->transform().position(); }
  static float AimError(const Transform& eye, const Vector3& at) {
    Vector3 to = (at - eye.position()).normalized();
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN and
    // the comparison fails, hence the cap. The factor turns radians into degrees: a dot product of
    // 0.99985 is about 1 degree.
    return std::acos(std::min(1.0f, Vector3::Dot(eye.forward(), to))) * 57.29578f;
  }
};

TEST_F(RunViewsTest, TheViewKeyStepsThroughTheFourViewsAndTheChoiceIsKept) {
  Load();
  DriveParked();
  ASSERT_TRUE(Rig()->playerCar);
  EXPECT_EQ(Rendering(), Obj("CarCameraRig")) << "a first run starts in the chase view";
  EXPECT_EQ(Rig()->cameraMode, VehicleCameraMode::Chase);

  Press("C");
  EXPECT_EQ(Prefs::GetInt("RunView"), 1);
  ASSERT_EQ(Rendering(), Obj("RunCameras/HoodCamera")) << "the hood view";
  Vector3 eye = Rendering()->transform.position();
  EXPECT_LT(Vector3::Distance(eye, CarAt()), 3.0f) << "it rides on the vehicle";
  EXPECT_GT(eye.y, CarAt().y + 0.5f) << "over the bonnet";

  Press("C");
  EXPECT_EQ(Prefs::GetInt("RunView"), 2);
  EXPECT_EQ(Rendering(), Obj("CarCameraRig"));
  EXPECT_EQ(Rig()->cameraMode, VehicleCameraMode::Wheel) << "the wheel view";

  Press("C");
  EXPECT_EQ(Prefs::GetInt("RunView"), 3);
  ASSERT_EQ(Rendering(), Obj("RunCameras/SideViewCamera")) << "the side view";
  EXPECT_EQ(Rig()->cameraMode, VehicleCameraMode::Chase);
  Engine::Get().Step(1);
  const Transform& side = Rendering()->transform;
  EXPECT_LT(Vector3::Distance(side.position(), CarAt()), 70.0f) << "beside the road near the vehicle, not at the world's origin";
  EXPECT_LT(AimError(side, CarAt()), 1.0f) << "turned to the vehicle";

  Press("C");
  EXPECT_EQ(Prefs::GetInt("RunView"), 0);
  EXPECT_EQ(Rendering(), Obj("CarCameraRig"));
  EXPECT_EQ(Rig()->cameraMode, VehicleCameraMode::Chase) << "back to the chase view";

  // A pad's Y button does the same; the next run opens in the kept view.
  Press("PadY");
  // Two presses from 0 leave 2, the wheel view. A kept chase view would look the same as a camera
  // that had merely been reset.
  Press("PadY");
  EXPECT_EQ(Prefs::GetInt("RunView"), 2);
  SceneManager::LoadScene("GamePlay");
  Engine::Get().Step(2);
  DriveParked();
  EXPECT_EQ(Rig()->cameraMode, VehicleCameraMode::Wheel) << "the kept view, after the vehicle's entry reset the camera";
}

TEST_F(RunViewsTest, ACameraZoneTakesTheViewWhileItHoldsItThenTheChosenViewComesBack) {
  // The hood view has its own camera object, so the zone's takeover and its end both show as a
  // change of rendering object.
  Load({{"RunView", 1}});
  DriveParked();
  ASSERT_EQ(Rendering(), Obj("RunCameras/HoodCamera"));

  auto* watcher = Rig()->playerCar->gameObject->GetComponent<CheckTrigger>();
  ASSERT_NE(watcher, nullptr);
  GameObject* zone = GameObject::Create("CamChange2");
  // The zone lies far below the road, so the vehicle never drives into it and the call to
  // OnTriggerEnter is the single entry.
  zone->transform.SetPosition({0, -500, 0});
  auto* box = zone->AddComponent<BoxCollider>();
  box->isTrigger = true;
  watcher->OnTriggerEnter(*box);
  Engine::Get().Step(1);
  EXPECT_EQ(Rendering(), Obj("CarCameraRig")) << "the zone's wheel view shows, not the hood view";
  EXPECT_EQ(Rig()->cameraMode, VehicleCameraMode::Wheel);
  EXPECT_TRUE(RunViews::inst->zoneHolds());
  Seconds(2.6);
  EXPECT_EQ(Rig()->cameraMode, VehicleCameraMode::Chase);
  EXPECT_EQ(Rendering(), Obj("RunCameras/HoodCamera")) << "the zone let go: the hood view again";
  EXPECT_EQ(Prefs::GetInt("RunView"), 1) << "the zone changed nothing of the choice";
}

TEST_F(RunViewsTest, OnFootTheViewsStayOffAndAKeptValueOutOfRangeIsTheChaseView) {
  ExpectLogged("Kept run view 9 is not a view");
  Load({{"RunView", 9}});
  EXPECT_EQ(RunViews::inst->view, RunView::Chase);
  // The press stores 1, not 10: stepping goes on from the chase view that replaced the 9.
  Press("C");
  EXPECT_EQ(Prefs::GetInt("RunView"), 1);
  Engine::Get().Step(1);
  EXPECT_FALSE(Obj("RunCameras/HoodCamera")->GetComponent<Camera>()->enabled()) << "nobody drives: the walk keeps its camera";
}

}  // namespace
