// The run's extra cameras: the look-at cameras' search, the side view and its anchor from the
// camera zones, the hood view and the chase settings zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/cameras/look_at_vehicle.h"
#include "run/cameras/set_cam_values.h"
#include "run/cameras/stop_child_rotation.h"
#include "run/cameras/stop_hood_cam_rotation.h"
#include "run/check_trigger.h"
#include "run/ramp_path.h"

namespace {

// Tests build their own scene from bare game objects, move time on with Step and call the trigger
// handlers directly, so what happens in which frame stays under their control. The engine is reset
// both before and after, so that no object from one test is found by another's camera search.
class RunCamerasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    // Turning the echo off does not stop the recording: the chase settings test still reads its
    // lines back through Log::Since.
    Log::SetEcho(false);
  }
  void TearDown() override { Engine::Get().Reset(); }

  // The body is kinematic, so the car stays at the given point while frames pass and the expected
  // positions can be exact.
  static VehicleController* Car(const Vector3& at) {
    GameObject* car = GameObject::Create("Car");
    car->tag = "Player";
    car->transform.SetPosition(at);
    car->AddComponent<Rigidbody>()->isKinematic = true;
    car->AddComponent<BoxCollider>();
    return car->AddComponent<VehicleController>();
  }
  // The zone lies at y = -50, far below the cars, so that a test enters it by passing the returned
  // collider to OnTriggerEnter, not by an overlap.
  static Collider& ZoneNamed(const std::string& name) {
    GameObject* zone = GameObject::Create(name);
    zone->transform.SetPosition({0, -50, 0});
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    return *box;
  }
  // Degrees between where the camera looks and the point.
  static float AimError(const Transform& eye, const Vector3& at) {
    // The point must not coincide with the eye, or there is no direction to measure. Rounding can
    // lift the dot product of two unit vectors just above 1, where acos gives NaN, hence the cap.
    Vector3 to = (at - eye.position()).normalized();
    return std::acos(std::min(1.0f, Vector3::Dot(eye.forward(), to))) * Mathf::Rad2Deg;
  }
};

// The search advances one stage a frame: find the vehicle camera, take over its vehicle, then aim.
// The single steps below pin each stage to its own frame.
TEST_F(RunCamerasTest, ALookAtCameraSearchesForTheVehicleCameraAndAimsOnlyOnceItHasAVehicle) {
  GameObject* eye = GameObject::Create("EngineCamera");
  auto* look = eye->AddComponent<SKR_EngineCamera>();
  // No vehicle camera exists yet, so these frames find nothing; the search has to go on afterwards
  // for the later steps to succeed.
  Engine::Get().Step(3);
  EXPECT_FALSE(look->kerrowCamera);
  EXPECT_EQ(eye->transform.rotation(), Quaternion::identity());

  VehicleController* car = Car({20, 5, 40});
  auto* rig = GameObject::Create("CarCameraRig")->AddComponent<VehicleCamera>();
  Engine::Get().Step(1);
  EXPECT_EQ(look->kerrowCamera.get(), rig) << "found again, nothing else that frame";
  EXPECT_FALSE(look->currentCar);
  Engine::Get().Step(1);
  EXPECT_FALSE(look->currentCar) << "the camera follows no vehicle yet";

  rig->SetTarget(car);
  Engine::Get().Step(1);
  EXPECT_EQ(look->currentCar.get(), car->gameObject);
  EXPECT_EQ(eye->transform.rotation(), Quaternion::identity()) << "the aiming starts in the next frame";
  Engine::Get().Step(1);
  EXPECT_EQ(look->targetPosition, car->transform().position());
  EXPECT_LT(AimError(eye->transform, car->transform().position()), 0.1f);

  // The other name behaves the same.
  auto* wheel = GameObject::Create("WheelCamera")->AddComponent<Kerrow_WheelCamera>();
  Engine::Get().Step(3);
  EXPECT_EQ(wheel->currentCar.get(), car->gameObject);
}

TEST_F(RunCamerasTest, TheSideViewSitsAtItsOffsetBeforeAnyZoneThenBesideWhereTheVehiclePassed) {
  GameObject* side = GameObject::Create("SideViewCamera");
  side->AddComponent<stopChildRotation>();
  Engine::Get().Step(1);
  EXPECT_EQ(side->transform.position(), Vector3(35, 2, 10));

  VehicleController* car = Car({100, 20, 300});
  GameObject* body = GameObject::Create("Body", car->gameObject);
  // The car's root stays unturned, so an anchor rotation of 30 degrees must come from this child.
  body->transform.localRotation = Quaternion::Euler(0, 30, 0);
  auto* watcher = car->gameObject->AddComponent<CheckTrigger>();
  GameObject::Create("CarCameraRig")->AddComponent<VehicleCamera>()->SetTarget(car);
  Engine::Get().Step(1);
  watcher->OnTriggerEnter(ZoneNamed("CamChange2"));
  EXPECT_EQ(stopChildRotation::obj->position, Vector3(100, 20, 300));
  EXPECT_EQ(VehicleCamera::FindFirst()->cameraMode, VehicleCameraMode::Wheel);
  watcher->OnTriggerEnter(ZoneNamed("CamChange3"));
  EXPECT_LT(Quaternion::Angle(stopChildRotation::obj->rotation, Quaternion::Euler(0, 30, 0)), 0.01f);
  Engine::Get().Step(1);
  // The offset (35, 2, 10) is added to the anchor (100, 20, 300) along the world's axes. Turned by
  // the anchor's 30 degrees it would put z near 291 instead of 310.
  EXPECT_EQ(side->transform.position(), Vector3(135, 22, 310));
  EXPECT_LT(AimError(side->transform, car->transform().position()), 0.1f);
}

TEST_F(RunCamerasTest, TheHoodViewMovesWithTheVehicleButNeverTurns) {
  GameObject* car = GameObject::Create("Car");
  GameObject* hood = GameObject::Create("HoodCamera", car);
  hood->transform.localPosition = {0, 1, 1};
  hood->AddComponent<stopHoodCamRotation>();
  // This frame runs while the car is still unturned, so identity is the rotation the view has to
  // keep.
  Engine::Get().Step(1);
  EXPECT_EQ(stopHoodCamRotation::obj.get(), hood->GetComponent<stopHoodCamRotation>());
  car->transform.SetPosition({10, 0, 0});
  car->transform.SetEulerAngles({0, 90, 0});
  Engine::Get().Step(1);
  EXPECT_LT(Quaternion::Angle(hood->transform.rotation(), Quaternion::identity()), 0.01f);
  // At a yaw of 90 degrees the local offset of 1 along z points along world x, giving 10 + 1 = 11:
  // the position follows the turn though the rotation does not.
  EXPECT_NEAR(hood->transform.position().x, 11, 1e-3f);
}

TEST_F(RunCamerasTest, AChaseSettingsZoneSetsHeightAndDistanceForThePlayerOnly) {
  auto* rig = GameObject::Create("CarCameraRig")->AddComponent<VehicleCamera>();
  GameObject* zone = GameObject::Create("HighView");
  zone->transform.SetPosition({0, -50, 0});
  zone->AddComponent<BoxCollider>()->isTrigger = true;
  auto* values = zone->AddComponent<SetCamValues>();
  values->height = 6;
  values->dist = 11;
  GameObject* stranger = GameObject::Create("Stranger");
  stranger->transform.SetPosition({0, 50, 0});
  Engine::Get().Step(1);
  // Marked before the stranger's entry, so the single line counted at the end also shows that the
  // stranger logged nothing.
  std::size_t mark = Log::Count();
  values->OnTriggerEnter(*stranger->AddComponent<BoxCollider>());
  EXPECT_NE(rig->height, 6);
  // Unlike the stranger, this object carries the Player tag and a vehicle controller.
  VehicleController* car = Car({0, 80, 0});
  values->OnTriggerEnter(*car->GetComponent<BoxCollider>());
  EXPECT_EQ(rig->height, 6);
  EXPECT_EQ(rig->distance, 11);
  auto lines = Log::Since(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "setcamvalue");
}

TEST_F(RunCamerasTest, TheRampPathGivesThePointAheadAlongWhicheverOfItsRoutesPassesNearest) {
  auto* path = GameObject::Create("Ramp")->AddComponent<RampPath>();
  path->points = {{0, 0, 0}, {0, 0, 100}};
  path->stages = {{{100, 0, 0}, {100, 0, 50}}};
  struct Case {
    Vector3 from;
    bool found;
    Vector3 ahead;
  };
  const Case cases[] = {
      {{1, 0, 5}, true, {0, 0, 15}},      // beside the main line
      {{99, 1, 5}, true, {100, 0, 15}},   // on the stage route
      {{50, 0, 5}, false, {}},            // 50 m from either: off the road
  };
  for (const Case& c : cases) {
    Vector3 ahead;
    // The call asks for the point 10 m further on, within a reach of 25 m: from z = 5 the nearest
    // route point is at z = 5, so the answer lies at z = 15. At 50 m from both routes it returns
    // false, and the point is not checked.
    ASSERT_EQ(path->PointAhead(c.from, 10, 25, ahead), c.found) << c.from.x;
    if (c.found) EXPECT_LT(Vector3::Distance(ahead, c.ahead), 1e-4f) << c.from.x;
  }
}

}  // namespace
