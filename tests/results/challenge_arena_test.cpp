// Ramp 3's timed challenge played in the gameplay scene: the arena the player is taken to, the
// chase camera there, the challenge's screen, and the way back to the run after the time is up.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/frustum.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_list.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "results/timer.h"
#include "run/autopilot.h"
#include "run/collectings.h"
#include "run/gameplay_fixture.h"
#include "run/kerrow_enter_exit_car.h"

namespace {

class ChallengeArenaTest : public GameplayTest {
 protected:
  void TearDown() override {
    Input::Reset();
    GameplayTest::TearDown();
  }

  static void Press(const std::string& name) {
    for (GameObject* obj : GameObject::FindAllByName(name))
      if (auto* button = obj->GetComponent<Button>(); button && button->IsPressable()) {
        button->Press();
        return;
      }
    ADD_FAILURE() << "no pressable button " << name;
  }
  static GameObject* Arena() { return Obj("ChallengeMode"); }
  static VehicleController* ArenaCar() { return Arena()->GetComponentInChildren<VehicleController>(true); }

  // Ramp 3's run, driven down to its challenge zone: the invitation is up.
  void ReachTheChallenge() {
    Load({{"SelectedRamp", 3}, {"TotalRampsUnlocked", 18}});
    DriveParked();
    ASSERT_TRUE(Kerrow_EnterExitCar::obj);
    runCar = Kerrow_EnterExitCar::obj->gameObject;
    GameObject* zone = Obj("Ramp3Challenge/ChallengeZone");
    ASSERT_NE(zone, nullptr);
    // A few metres short of the zone, heading down the ramp: the car rolls into it.
    runCar->transform.SetPosition(zone->transform.position() + Vector3(0, 0, -10));
    runCar->transform.SetRotation(Quaternion::Euler(0, 0, 0));
    Engine::Get().NotifyTeleported(*runCar);
    for (int i = 0; i < 300 && !Shown("Canvas/ChallengeInvite1"); ++i) Engine::Get().Step(1);
    ASSERT_TRUE(Shown("Canvas/ChallengeInvite1"));
  }
  void PlayTheChallenge() {
    ReachTheChallenge();
    Press("PlayChallenge");
    Engine::Get().Step(1);
  }

  // The view the window draws through the camera that renders now.
  static RenderView DrawnView() {
    Camera* cam = Camera::main();
    RenderView view;
    view.position = cam->transform().position();
    view.rotation = cam->transform().rotation();
    view.fieldOfView = cam->fieldOfView;
    view.farClip = std::min(cam->farClipPlane, QualitySettings::Current().viewDistance);
    return view;
  }
  // Drawn this frame: shown, its renderer on, and inside the camera's view.
  static bool InView(GameObject* g) {
    auto* look = g ? g->GetComponent<MeshRenderer>() : nullptr;
    if (!look || !g->activeInHierarchy() || !look->enabled()) return false;
    Frustum frustum(DrawnView().viewProjection());
    Vector3 scale = g->transform.lossyScale();
    float radius = 0.5f * Vector3(look->size.x * scale.x, look->size.y * scale.y, look->size.z * scale.z).magnitude();
    return frustum.IntersectsSphere(g->transform.TransformPoint(look->offset), radius);
  }
  // The points of a star mesh: the directions, in its face's plane, of the vertices that reach
  // farthest from its centre, to the degree.
  static std::set<int> Points(const ShapeMesh& mesh) {
    float reach = 0;
    for (auto& v : mesh.vertices) reach = std::max(reach, std::hypot(v.position.x, v.position.y));
    std::set<int> out;
    for (auto& v : mesh.vertices)
      if (std::hypot(v.position.x, v.position.y) > reach * 0.99f)
        out.insert((int(std::lround(std::atan2(v.position.y, v.position.x) * 180 / Mathf::PI)) + 360) % 360);
    return out;
  }
  static std::string TextOf(const std::string& path) {
    GameObject* g = Obj(path);
    Text* t = g ? g->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text " + path + ">";
  }

  GameObject* runCar = nullptr;
};

TEST_F(ChallengeArenaTest, TheArenaShowsItsFloorWallsAndTurningStarsToItsCamera) {
  PlayTheChallenge();
  ASSERT_NE(Camera::main(), nullptr);
  EXPECT_EQ(Camera::main()->gameObject->path(), "ChallengeMode/ChallengeCamera");
  GameObject* floor = Obj("ChallengeMode/ChallengeFloor");
  ASSERT_NE(floor, nullptr);
  EXPECT_TRUE(InView(floor));
  float floorTop = floor->transform.position().y + floor->GetComponent<MeshRenderer>()->size.y * 0.5f;
  EXPECT_GT(DrawnView().position.y, floorTop + 1) << "the floor is seen from above, not through from below";
  // A pattern of tiles a few metres across streams past a moving vehicle.
  const Material& ground = floor->GetComponent<MeshRenderer>()->material;
  EXPECT_EQ(ground.texture, "gen/tiles");
  EXPECT_GE(ground.textureScale.x, 160.0f / 10) << "a tile pattern no coarser than 10 m";
  // The far wall ahead and both side walls; the wall behind the camera is out of view.
  for (const char* wall : {"ChallengeWall1", "ChallengeWall3", "ChallengeWall4"})
    EXPECT_TRUE(InView(Obj(std::string("ChallengeMode/") + wall))) << wall;

  for (int n = 1; n <= 7; ++n) {
    GameObject* star = Obj("ChallengeMode/Star" + std::to_string(n));
    ASSERT_NE(star, nullptr) << n;
    auto* look = star->GetComponent<MeshRenderer>();
    ASSERT_EQ(look->shape, MeshShape::Mesh) << n;
    ASSERT_TRUE(look->mesh) << n;
    EXPECT_EQ(Points(*look->mesh), (std::set<int>{18, 90, 162, 234, 306})) << "a five-pointed star, point up";
  }
  // The two stars ahead of the vehicle: 40 m straight on, and 65 m on and 20 m to the left.
  for (const char* ahead : {"Star1", "Star5"}) EXPECT_TRUE(InView(Obj(std::string("ChallengeMode/") + ahead))) << ahead;

  // The stars turn.
  GameObject* star = Obj("ChallengeMode/Star1");
  Vector3 facing = star->transform.forward();
  Seconds(0.5);
  EXPECT_LT(Vector3::Dot(facing, star->transform.forward()), std::cos(30 * Mathf::Deg2Rad)) << "turned by 30 degrees at least";
}

TEST_F(ChallengeArenaTest, TheChaseCameraFollowsTheArenaVehicleFromBehind) {
  PlayTheChallenge();
  VehicleController* car = ArenaCar();
  ASSERT_NE(car, nullptr);
  const struct {
    const char* moment;
    const char* key;  // held for the second before
  } moments[] = {{"at the start", nullptr}, {"driving ahead", "W"}, {"turning left", "A"}, {"still turning", "A"}};
  Input::SetKey("W", true);
  for (auto m : moments) {
    SCOPED_TRACE(m.moment);
    if (m.key) {
      Input::SetKey(m.key, true);
      Seconds(1.0);
    }
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_NE(cam->gameObject->GetComponent<VehicleCamera>(), nullptr);
    Vector3 carAt = car->transform().position(), camAt = cam->transform().position();
    Vector3 forward = car->transform().forward();
    Vector3 flat = Vector3(forward.x, 0, forward.z).normalized();
    Vector3 offset = camAt - carAt;
    float behind = -Vector3::Dot(offset, flat);
    float above = offset.y;
    EXPECT_GT(behind, 4.0f);
    EXPECT_LT(behind, 14.0f);
    EXPECT_GT(above, 1.5f);
    EXPECT_LT(above, 7.0f);
    // Looking at the vehicle and past it, not down on it from overhead.
    Vector3 look = cam->transform().forward();
    EXPECT_GT(look.y, -0.5f) << "not a top-down view";
    EXPECT_GT(Vector3::Dot(look, (carAt - camAt).normalized()), 0.9f);
  }
  EXPECT_GT(Vector3::Distance(car->transform().position(), Vector3(2400, 2000, -10)), 10) << "the player drove the arena's vehicle";
}

TEST_F(ChallengeArenaTest, TheScreenCountsTheStarsTakenAndTheTimeLeft) {
  PlayTheChallenge();
  EXPECT_EQ(TextOf("Canvas/ChallengeHud1/TargetText"), "0/5");
  EXPECT_EQ(TextOf("Canvas/ChallengeHud1/TimerText"), "1:00") << "the time there is to play, at once";
  // Straight ahead of the vehicle, 40 m off, hangs the first star.
  GameObject* star = Obj("ChallengeMode/Star1");
  Input::SetKey("W", true);
  for (int i = 0; i < 60 * 8 && star->GetComponent<MeshRenderer>()->enabled(); ++i) Engine::Get().Step(1);
  Input::SetKey("W", false);
  EXPECT_FALSE(star->GetComponent<MeshRenderer>()->enabled()) << "driven through, the star is gone at once";
  Engine::Get().Step(1);
  EXPECT_EQ(TextOf("Canvas/ChallengeHud1/TargetText"), "1/5");
  Seconds(0.2);
  EXPECT_FALSE(star->activeInHierarchy());

  // Ten seconds into the minute the clock reads fifty.
  Timer* timer = Timer::instance.get();
  ASSERT_NE(timer, nullptr);
  Seconds(timer->timeLeft - 50.0f);
  EXPECT_EQ(TextOf("Canvas/ChallengeHud1/TimerText"), "0:50");
  Seconds(20.0);
  EXPECT_EQ(TextOf("Canvas/ChallengeHud1/TimerText"), "0:30");
  EXPECT_EQ(TextOf("Canvas/ChallengeHud1/TargetText"), "1/5");
}

TEST_F(ChallengeArenaTest, GivingUpAfterTheTimeOutGoesBackToTheRunWhichPlaysOn) {
  Prefs::SetInt("VudozUdopAvailCash", 700);
  PlayTheChallenge();
  Seconds(60 + 1.75 + 0.2);
  ASSERT_TRUE(Shown("Canvas/ChallengeTimeUp1"));
  EXPECT_FALSE(ArenaCar()->canControl()) << "time is up: the arena's vehicle takes no more input";
  Ref<GameObject> sameLoad(Obj("Ramps/Ramp3"));
  Press("CloseChallenge");
  Engine::Get().Step(1);

  // Back to the run: the ramp, the vehicle and its camera; the arena, the framing camera and the
  // challenge's screens gone; nothing paid.
  EXPECT_TRUE(Shown("Ramps/Ramp3"));
  EXPECT_FALSE(Shown("ChallengeMode"));
  EXPECT_FALSE(Shown("ChallengeModeTheme"));
  EXPECT_FALSE(Shown("ChallengeTempCam"));
  for (const char* screen : {"ChallengeInvite1", "ChallengeHud1", "ChallengeComplete1", "ChallengeTimeUp1"})
    EXPECT_FALSE(Shown(std::string("Canvas/") + screen)) << screen;
  EXPECT_TRUE(runCar->activeInHierarchy());
  EXPECT_TRUE(Shown("CarCameraRig"));
  ASSERT_NE(Camera::main(), nullptr);
  EXPECT_EQ(Camera::main()->gameObject->name, "CarCameraRig");
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 700);

  // The run goes on with the player in the run's vehicle: no outcome, the same scene.
  EXPECT_TRUE(sameLoad) << "the scene was not loaded again";
  EXPECT_EQ(SceneManager::ActiveSceneName(), "GamePlay");
  EXPECT_EQ(Prefs::GetInt("IsFailed"), 0);
  EXPECT_EQ(Prefs::GetInt("IsCompleted"), 0);
  ASSERT_TRUE(Kerrow_EnterExitCar::obj);
  EXPECT_EQ(Kerrow_EnterExitCar::obj->gameObject, runCar) << "the driven vehicle is still the run's";
  EXPECT_TRUE(runCar->GetComponent<VehicleController>()->canControl());

  // Driven on, the run reaches its goal; the zone does not invite again on the way.
  Autopilot::inst->SetOn(true);
  for (int i = 0; i < 60 * 60 && Prefs::GetInt("IsCompleted") == 0 && Prefs::GetInt("IsFailed") == 0; ++i) {
    Engine::Get().Step(1);
    ASSERT_FALSE(Shown("Canvas/ChallengeInvite1"));
  }
  EXPECT_EQ(Prefs::GetInt("IsCompleted"), 1);
  EXPECT_EQ(Prefs::GetInt("IsFailed"), 0);
}

}  // namespace
