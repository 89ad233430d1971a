// The chase view on a ramp's profile: it keeps out of the ramp's shapes at every moment of a run,
// takes its place at once after the wheel view or a vehicle put elsewhere, and looks into bends.
#include "platform/vehicle/vehicle_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/vehicle/object_template.h"
#include "platform/vehicle/road_guide.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"
#include "support/log_watch.h"
#include "support/view_clearance.h"

namespace {

// A road of straight pieces along +z, each [length, pitch] (pitch in degrees, nose down
// positive), laid as ramps are: 16 m wide, 4 m thick boxes whose top is the road.
struct Profile {
  struct Sample {
    Vector3 point;
    float pitch, along;
  };
  std::vector<Sample> samples;
  std::vector<GameObject*> boxes;

  Profile(std::initializer_list<std::pair<float, float>> pieces, Vector3 start = {}) {
    samples.push_back({start, pieces.begin()->second, 0});
    Vector3 p = start;
    float along = 0;
    for (auto [length, pitch] : pieces) {
      Quaternion q = Quaternion::Euler(pitch, 0, 0);
      Vector3 dir = q * Vector3::forward(), up = q * Vector3::up();
      GameObject* box = GameObject::Create("Road " + std::to_string(boxes.size() + 1));
      box->transform.SetPosition(p + dir * (length * 0.5f) - up * 2.0f);
      box->transform.SetRotation(q);
      box->AddComponent<BoxCollider>()->size = {16, 4, length + 0.6f};
      boxes.push_back(box);
      p += dir * length;
      along += length;
      samples.push_back({p, pitch, along});
    }
  }
  // A point on the road `along` metres from its start, and its pitch there.
  Sample At(float along) const {
    for (std::size_t i = 0; i + 1 < samples.size(); ++i)
      if (along <= samples[i + 1].along) {
        float t = (along - samples[i].along) / (samples[i + 1].along - samples[i].along);
        return {Vector3::Lerp(samples[i].point, samples[i + 1].point, t), samples[i + 1].pitch, along};
      }
    return samples.back();
  }
};

// The end of ramp 4's descent as its layout builds it: the top deck, the drop over the top, the
// long descent, its foot flattening out, the run-up and the kicker, then the gap and the landing.
Profile RampFour() {
  return Profile({{30, 0},  {5, 4},    {5, 8},   {5, 12},   {5, 16},   {5, 20},    {100, 22}, {6, 17.6f},
                  {6, 13.2f}, {6, 8.8f}, {6, 4.4f}, {40, 0},  {4, -3},   {4, -6},    {4, -9},   {4, -12},
                  {6, -16}});
}
constexpr float kKickerLip = 30 + 25 + 100 + 24 + 40 + 22;

class ChaseViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    Physics::gravity = Physics::defaultGravity();
    VehicleSettings::Get().ResetToDefaults();
    Engine::Get().frameTime = 1.0 / 60.0;
    logs.Start();
  }
  void TearDown() override {
    logs.Check();
    Engine::Get().Reset();
    VehicleSettings::Get().ResetToDefaults();
  }

  static void BuildCar(GameObject& g) {
    auto* rb = g.AddComponent<Rigidbody>();
    rb->mass = 1200;
    auto* hull = g.AddComponent<BoxCollider>();
    hull->size = {1.8f, 0.8f, 4.2f};
    hull->center = {0, 0.5f, 0};
    g.AddComponent<VehicleController>();
  }
  static VehicleController* Car(const Vector3& at, const Quaternion& rotation, bool held) {
    ObjectTemplate t{"Car", at, rotation, BuildCar};
    auto* car = Instantiate(t)->GetComponent<VehicleController>();
    car->GetComponent<Rigidbody>()->isKinematic = held;
    return car;
  }
  // The car on the road `along` metres from its start, standing on its wheels, facing down it.
  static VehicleController* CarOn(const Profile& road, float along) {
    Profile::Sample s = road.At(along);
    Quaternion q = Quaternion::Euler(s.pitch, 0, 0);
    return Car(s.point + q * Vector3::up() * 0.5f, q, true);
  }
  static VehicleCamera* Rig(VehicleController* car) {
    GameObject* rig = GameObject::Create("CarCameraRig");
    rig->AddComponent<Camera>();
    auto* cam = rig->AddComponent<VehicleCamera>();
    cam->SetTarget(car);
    return cam;
  }

  // What cuts into the picture, or "" when nothing does; with `overhead`, also any road above.
  static std::string Cut(const VehicleCamera& rig, const std::vector<GameObject*>& boxes, bool overhead) {
    if (std::string cut = view_clearance::Cut(*rig.GetComponent<Camera>(), boxes); !cut.empty()) return cut;
    RaycastHit above;
    if (overhead && Physics::Raycast(rig.transform().position(), Vector3::up(), above, 30.0f) &&
        above.gameObject() != rig.playerCar->gameObject)
      return "under " + above.gameObject()->name;
    return "";
  }
  // Degrees the view's heading is turned to the right of the car's.
  static float Lead(const VehicleCamera& rig, const Transform& car) {
    Vector3 f = car.forward(), v = rig.transform().forward();
    f = Vector3(f.x, 0, f.z).normalized();
    v = Vector3(v.x, 0, v.z).normalized();
    Vector3 right(f.z, 0, -f.x);
    return std::atan2(Vector3::Dot(v, right), Vector3::Dot(v, f)) * Mathf::Rad2Deg;
  }

  LogWatch logs;
};

TEST_F(ChaseViewTest, OnARampsProfileNothingEverCutsIntoThePictureNorDoesTheViewGoUnderTheRoad) {
  struct Case {
    const char* moment;
    float along;  // where the car is on ramp 4's profile
    float speed;  // how fast it rides the road from there, for a second
    bool underDeck = false;  // a deck stands so low over it that the point above the car is buried
  };
  const Case cases[] = {
      {"on the top deck before the drop", 5, 12},
      {"over the top onto the descent", 40, 25},
      {"down the long descent", 80, 34},
      {"at the foot of the descent, the road rising behind", 170, 36},
      {"on the run-up to the kicker", 190, 36},
      {"climbing the kicker", kKickerLip - 30, 34},
      {"parked under a low deck", 15, 0, true},
  };
  for (const Case& c : cases) {
    Profile road = RampFour();
    std::vector<GameObject*> boxes = road.boxes;
    if (c.underDeck) {
      GameObject* deck = GameObject::Create("Low deck");
      deck->transform.SetPosition(road.At(c.along).point + Vector3(0, 3.85f, -10));
      deck->AddComponent<BoxCollider>()->size = {22, 4.8f, 12};
      boxes.push_back(deck);
    }
    VehicleController* car = CarOn(road, c.along);
    VehicleCamera* rig = Rig(car);
    float along = c.along;
    for (int frame = 0; frame < 60; ++frame) {
      if (std::string cut = Cut(*rig, boxes, !c.underDeck); !cut.empty()) {
        ADD_FAILURE() << c.moment << ": frame " << frame << ", " << cut;
        break;
      }
      along += c.speed / 60.0f;
      Profile::Sample s = road.At(along);
      Quaternion q = Quaternion::Euler(s.pitch, 0, 0);
      car->transform().SetPosition(s.point + q * Vector3::up() * 0.5f);
      car->transform().SetRotation(q);
      Engine::Get().Step(1);
    }
    if (c.underDeck)
      EXPECT_GT(Vector3::Distance(rig->transform().position(), car->transform().position()), 1.0f) << "in front of the deck";
    Engine::Get().Reset();
  }
}

TEST_F(ChaseViewTest, FlyingOffTheKickerNothingCutsIntoThePicture) {
  Profile road = RampFour();
  Profile landing({{100, 14}}, road.samples.back().point + Vector3(0, -6, 50));
  Profile::Sample lip = road.At(kKickerLip - 1);
  Quaternion q = Quaternion::Euler(lip.pitch, 0, 0);
  VehicleController* car = Car(lip.point + q * Vector3::up() * 0.5f, q, false);
  car->SetCanControl(true);
  car->GetComponent<Rigidbody>()->SetVelocity(q * Vector3::forward() * 34.0f);
  VehicleCamera* rig = Rig(car);
  std::vector<GameObject*> boxes = road.boxes;
  boxes.insert(boxes.end(), landing.boxes.begin(), landing.boxes.end());
  bool flew = false;
  for (int frame = 0; frame < 150; ++frame) {
    ASSERT_EQ(Cut(*rig, boxes, false), "") << "frame " << frame << ", car at z " << car->transform().position().z;
    flew = flew || (car->groundedWheels() == 0 && car->transform().position().z > lip.point.z + 20);
    Engine::Get().Step(1);
  }
  EXPECT_TRUE(flew) << "the car cleared the lip";
}

TEST_F(ChaseViewTest, BackFromTheWheelViewMidJumpTheChaseViewIsInItsPlaceInTheNextFrame) {
  // A car flying at 34 m/s: 2.5 s of the wheel view carry it 85 m from where the chase view was.
  VehicleController* car = Car({0, 400, 0}, Quaternion::identity(), false);
  car->SetCanControl(true);
  car->GetComponent<Rigidbody>()->SetVelocity({0, 0, 34});
  VehicleCamera* rig = Rig(car);
  rig->height = 4.5f;
  rig->distance = 10;
  Engine::Get().Advance(0.5);
  rig->ChangeCamera(VehicleCameraMode::Wheel);
  Engine::Get().Advance(2.5);
  rig->ChangeCamera(VehicleCameraMode::Chase);
  Engine::Get().Step(1);
  // Its chase place in flight: 4.5 m up and 10 m back on the level, rising by up to 4 m and
  // 2.4 m more: 11 m to 15 m from the car.
  float d = Vector3::Distance(rig->transform().position(), car->transform().position());
  EXPECT_GT(d, 11.0f);
  EXPECT_LT(d, 15.0f);
  Vector3 back = rig->transform().position() - car->transform().position();
  EXPECT_LT(back.z, -9.0f) << "behind the car";
}

TEST_F(ChaseViewTest, AVehiclePutSomewhereElseIsSeenFromBehindInItsNewPlaceAtOnce) {
  struct Case {
    const char* what;
    Vector3 by;  // from where it was
    float yaw;
  };
  const Case cases[] = {
      {"a continue from a restore point far back up the ramp", {0, 40, -300}, 0},
      {"a respawn a few metres back, turned across the road", {0, 0, -6}, 90},
      {"set down further on, facing back the way it came", {10, 0, 30}, 180},
  };
  for (const Case& c : cases) {
    Profile road({{400, 0}}, {0, 0, -100});
    Profile high({{200, 0}}, {0, 40, -400});
    VehicleController* car = Car({0, 0.5f, 40}, Quaternion::identity(), false);
    car->SetCanControl(true);
    car->StartEngine();
    car->externalInput = true;
    car->throttleInput = 1;
    VehicleCamera* rig = Rig(car);
    rig->height = 4.5f;
    rig->distance = 10;
    Engine::Get().Advance(2.0);
    car->transform().SetPosition(car->transform().position() + c.by);
    car->transform().SetRotation(Quaternion::Euler(0, c.yaw, 0));
    Engine::Get().NotifyTeleported(*car->gameObject);
    car->throttleInput = 0;
    Engine::Get().Step(1);
    Vector3 from = rig->transform().position() - car->transform().position();
    Vector3 flat = Vector3(from.x, 0, from.z);
    EXPECT_NEAR(flat.magnitude(), 10.0f, 1.0f) << c.what;
    EXPECT_NEAR(from.y, 4.5f, 1.0f) << c.what;
    EXPECT_LT(Vector3::Dot(flat.normalized(), car->transform().forward()), -0.95f) << c.what << ": behind it";
    Engine::Get().Reset();
  }
}

// A flat circle of road, `radius` metres round, driven clockwise (a right-hander) or not.
class CircleRoad : public RoadGuide {
 public:
  std::vector<Vector3> line;
  bool PointAhead(const Vector3& from, float metres, float reach, Vector3& ahead) const override {
    Spot s = Along(line, from, metres);
    ahead = s.ahead;
    return s.off <= reach;
  }
};

TEST_F(ChaseViewTest, InABendTheViewLooksRoundItWhileTheCarStaysInThePicture) {
  struct Case {
    const char* bend;
    float turn;  // +1 a right-hander, -1 a left-hander
  };
  for (Case c : {Case{"a right-hander", 1}, Case{"a left-hander", -1}}) {
    // A bend of 60 m radius round the centre (±60, 0, 0), driven at 25 m/s from the origin with the
    // car's heading along the road, as a driver holds it.
    const float radius = 60, speed = 25;
    Vector3 centre(c.turn * radius, 0, 0);
    auto onBend = [&](float angle, Vector3& at, float& yaw) {
      at = centre + Vector3(-c.turn * radius * std::cos(angle), 0.5f, radius * std::sin(angle));
      yaw = c.turn * angle * Mathf::Rad2Deg;
    };
    GameObject* ground = GameObject::Create("Ground");
    ground->transform.SetPosition({0, -2, 0});
    ground->AddComponent<BoxCollider>()->size = {400, 4, 400};
    auto* road = GameObject::Create("Road")->AddComponent<CircleRoad>();
    for (int i = 0; i <= 120; ++i) {
      Vector3 p;
      float yaw;
      onBend(float(i) * Mathf::PI / 60.0f, p, yaw);
      road->line.push_back(p - Vector3(0, 0.5f, 0));
    }
    Vector3 at;
    float yaw;
    onBend(0, at, yaw);
    VehicleController* car = Car(at, Quaternion::Euler(0, yaw, 0), true);
    VehicleCamera* rig = Rig(car);
    rig->road = road;
    float angle = 0, dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 120; ++frame) {
      angle += speed / radius * dt;
      onBend(angle, at, yaw);
      car->transform().SetPosition(at);
      car->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
      car->GetComponent<Rigidbody>()->SetVelocity(car->transform().forward() * speed);
      Engine::Get().Step(1);
    }
    float lead = c.turn * Lead(*rig, car->transform());
    EXPECT_GT(lead, 3.0f) << c.bend << ": the view looks into the bend";
    EXPECT_LT(lead, 20.0f) << c.bend;
    Vector3 toCar = (car->transform().position() - rig->transform().position()).normalized();
    float off = std::acos(std::min(1.0f, Vector3::Dot(toCar, rig->transform().forward()))) * Mathf::Rad2Deg;
    EXPECT_LT(off, 22.0f) << c.bend << ": the car stays well inside the picture";
    Engine::Get().Reset();
  }
}

TEST(RoadGuideTest, APointAheadFollowsTheLineFromItsNearestPointAndCarriesOnPastItsEnd) {
  const std::vector<Vector3> line = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
  struct Case {
    Vector3 from;
    float metres;
    float off;
    Vector3 ahead;
  };
  const Case cases[] = {
      {{0, 0, 2}, 3, 0, {0, 0, 5}},         // along the first piece
      {{1, 0, 6}, 7, 1, {3, 0, 10}},        // round the corner
      {{0, 3, 4}, 20, 3, {14, 0, 10}},      // past the end, straight on
      {{-4, 0, -3}, 1, 5, {0, 0, 1}},       // from before its start
  };
  for (const Case& c : cases) {
    RoadGuide::Spot s = RoadGuide::Along(line, c.from, c.metres);
    EXPECT_NEAR(s.off, c.off, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(s.ahead, c.ahead), 0, 1e-4f) << s.ahead.x << ", " << s.ahead.y << ", " << s.ahead.z;
  }
  EXPECT_TRUE(std::isinf(RoadGuide::Along({{1, 2, 3}}, {0, 0, 0}, 5).off)) << "one point is no line";
}

}  // namespace
