/*
 * Drives simulated vehicles, their cameras and dashboard, and a walking character through the real
 * engine and physics, then checks where they end up. Tests build a world from box slabs, spawn a
 * car or walker, write its input fields and advance the engine by a fixed number of steps before
 * they read positions, angles and flags. The engine, gravity and vehicle settings are shared by
 * the whole process, so the fixture resets them before each test. Step counts stand for time, at
 * 50 steps a second, and the expected distances depend on that rate.
 */
#include "platform/vehicle/vehicle_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/character/third_person_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/object_template.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_dashboard.h"
#include "platform/vehicle/vehicle_settings.h"

namespace {

class VehicleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    // One test below lowers gravity to 2, so each test has to start from the default again.
    Physics::gravity = Physics::defaultGravity();
    VehicleSettings::Get().ResetToDefaults();
    // With 0.02 s a frame, Steps(50) is one second. Changing this value changes the time behind
    // the step counts in the tests.
    Engine::Get().frameTime = 0.02;
  }
  void TearDown() override {
    Engine::Get().Reset();
    VehicleSettings::Get().ResetToDefaults();
  }

  // `pos` is the centre of the box, so the usual ground at y = -0.5 with a height of 1 has its top
  // face at y = 0. It gets no Rigidbody and stays where it is put.
  static GameObject* Slab(const std::string& name, Vector3 pos, Vector3 size, Vector3 euler = {}) {
    GameObject* g = GameObject::Create(name);
    g->transform.SetPosition(pos);
    g->transform.SetEulerAngles(euler);
    g->AddComponent<BoxCollider>()->size = size;
    return g;
  }
  // Serves as the build function of an ObjectTemplate. The hull spans 0.1 to 0.9 above the
  // object's origin (0.5 plus or minus 0.4), which leaves the room below it to the wheel rays.
  static void BuildCar(GameObject& g) {
    auto* rb = g.AddComponent<Rigidbody>();
    rb->mass = 1200;
    auto* hull = g.AddComponent<BoxCollider>();
    hull->size = {1.8f, 0.8f, 4.2f};
    hull->center = {0, 0.5f, 0};
    g.AddComponent<VehicleController>();
  }
  // Goes through Instantiate rather than adding components to a live object, so the controller
  // wakes with its body and hull already present.
  static VehicleController* Car(Vector3 pos, float yaw = 0) {
    ObjectTemplate t{"Car", pos, Quaternion::Euler(0, yaw, 0), BuildCar};
    return Instantiate(t)->GetComponent<VehicleController>();
  }
  // The inputs stay as written here, so the car keeps driving through later Steps until a test
  // changes them.
  static void Drive(VehicleController* car, float throttle, float steer = 0) {
    car->SetCanControl(true);
    car->StartEngine();
    car->externalInput = true;
    car->throttleInput = throttle;
    car->steerInput = steer;
  }
  static void Steps(int n) { Engine::Get().Step(n); }
};

TEST_F(VehicleTest, AParkedVehicleSettlesAtItsRestHeightAndLeavesTheVehicleUpdate) {
  Slab("Ground", {0, -0.5f, 0}, {200, 1, 200});
  VehicleController* car = Car({0, 1, 0});
  // Six seconds: time to drop from y = 1, come to rest and fall asleep. The checks on sleep and on
  // leaving the vehicle update need all of it.
  Steps(300);
  EXPECT_NEAR(car->transform().position().y, car->RestHeight(), 0.03f);
  EXPECT_TRUE(car->GetComponent<Rigidbody>()->IsSleeping());
  EXPECT_FALSE(car->inVehicleUpdate()) << "a parked vehicle at rest costs no wheel rays";
  EXPECT_EQ(PhysicsWorld::Get().activeBodyCount(), 0);
}

TEST_F(VehicleTest, ThrottleDrivesForwardUpToTheSpeedLimitAndTheDrivenBodyNeverSleeps) {
  Slab("Ground", {0, -0.5f, 0}, {40, 1, 4000});
  // The slab runs from z = -2000 to 2000. 31 seconds at about 30 m/s cover roughly 930 m, so a
  // start at -1900 keeps the car on it to the end.
  VehicleController* car = Car({0, 0.4f, -1900});
  car->maxSpeed = 30;
  Drive(car, 1);
  Steps(50);
  EXPECT_GT(car->speed(), 4.0f);
  Steps(1500);
  EXPECT_NEAR(car->speed(), 30.0f, 3.0f);
  EXPECT_NEAR(car->transform().position().x, 0.0f, 1.0f) << "straight ahead";
  EXPECT_FALSE(car->GetComponent<Rigidbody>()->IsSleeping());
  EXPECT_GT(Vector3::Dot(car->transform().up(), Vector3::up()), 0.99f);
}

TEST_F(VehicleTest, SteeringRightTurnsTowardsPositiveX) {
  Slab("Ground", {0, -0.5f, 0}, {400, 1, 400});
  VehicleController* car = Car({0, 0.4f, 0});
  Drive(car, 0.6f, 1);
  Steps(100);
  EXPECT_GT(car->transform().position().x, 1.0f);
  float yaw = car->transform().eulerAngles().y;
  // The upper bound rejects a left turn that is reported as, say, 350 degrees; the lower one
  // rejects a negative angle or hardly any turn.
  EXPECT_TRUE(yaw > 10 && yaw < 180) << yaw;
}

TEST_F(VehicleTest, WithoutControlTheVehicleIgnoresInputAndBrakes) {
  Slab("Ground", {0, -0.5f, 0}, {40, 1, 400});
  VehicleController* car = Car({0, 0.4f, 0});
  Drive(car, 1);
  Steps(100);
  car->SetCanControl(false);
  // The throttle is held down on purpose: the car has five seconds to stop, and it can do so only
  // if the input is ignored and the brakes are on.
  car->throttleInput = 1;
  Steps(250);
  EXPECT_NEAR(car->speed(), 0.0f, 0.2f);
}

TEST_F(VehicleTest, WheelRaysPassThroughTriggerZones) {
  Slab("Ground", {0, -0.5f, 0}, {40, 1, 400});
  // The zone reaches from y = -1 to 3, so the car starts inside it and its wheel rays run within
  // it. If they hit triggers, the car could not stand at its normal rest height.
  GameObject* zone = Slab("Zone", {0, 1, 0}, {10, 4, 10});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  VehicleController* car = Car({0, 1, 0});
  Steps(100);
  EXPECT_EQ(car->groundedWheels(), 4);
  EXPECT_NEAR(car->transform().position().y, car->RestHeight(), 0.05f) << "standing on the ground, not the zone";
}

TEST_F(VehicleTest, AnOverturnedVehicleIsPutBackOnItsWheelsWhenAutoResetIsOn) {
  Slab("Ground", {0, -0.5f, 0}, {40, 1, 40});
  for (bool autoReset : {false, true}) {
    VehicleSettings::Get().autoReset = autoReset;
    ObjectTemplate t{"Car", {0, 1.5f, 0}, Quaternion::Euler(0, 0, 180), BuildCar};
    auto* car = Instantiate(t)->GetComponent<VehicleController>();
    car->SetCanControl(true);
    Steps(300);
    // Compares two booleans, so the pass with the setting off also matters: there the car must not
    // end up upright.
    EXPECT_EQ(Vector3::Dot(car->transform().up(), Vector3::up()) > 0.9f, autoReset) << autoReset;
    GameObject::Destroy(car->gameObject);
    // Lets the destruction take effect before the next car is created in the same place.
    Steps(1);
  }
}

TEST_F(VehicleTest, AirborneTheDrivenVehicleTurnsItsWheelsDown) {
  // At this gravity, four seconds of fall take about 16 m (half of 2 times 16), from 30 down to
  // about 14. Normal gravity would need some 78 m, and the car would land before the check.
  Physics::gravity = {0, -2, 0};
  Slab("Ground", {0, -0.5f, 0}, {40, 1, 40});
  ObjectTemplate t{"Car", {0, 30, 0}, Quaternion::Euler(35, 0, 20), BuildCar};
  auto* car = Instantiate(t)->GetComponent<VehicleController>();
  car->SetCanControl(true);
  Steps(200);
  EXPECT_GT(Vector3::Dot(car->transform().up(), Vector3::up()), 0.97f);
  EXPECT_GT(car->transform().position().y, 5.0f) << "still in the air";
}

TEST_F(VehicleTest, InstantiateWakesTheCopyAsAWholeAtTheTemplatePlaceAndRotation) {
  struct Probe : Component {
    bool sawController = false;
    Vector3 awakePos;
    void Awake() override {
      sawController = GetComponent<VehicleController>() != nullptr;
      awakePos = transform().position();
    }
  };
  ObjectTemplate t{"Car", {5, 6, 7}, Quaternion::Euler(0, 90, 0), [](GameObject& g) {
                     // The probe goes on before the car's parts. If components woke one by one as
                     // they were added, its Awake would find no VehicleController.
                     g.AddComponent<Probe>();
                     BuildCar(g);
                   }};
  GameObject* copy = Instantiate(t);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Car");
  EXPECT_TRUE(copy->GetComponent<Probe>()->sawController);
  EXPECT_EQ(copy->GetComponent<Probe>()->awakePos, Vector3(5, 6, 7));
  EXPECT_NEAR(copy->transform.eulerAngles().y, 90.0f, 0.01f);
  // A template with nothing set yields null instead of an empty object.
  EXPECT_EQ(Instantiate(ObjectTemplate{}), nullptr);
}

TEST_F(VehicleTest, WheelModelsSpinWithTheDistanceRolledAndOnlyTheFrontOnesSteer) {
  Slab("Ground", {0, -0.5f, 0}, {400, 1, 400});
  VehicleController* car = Car({0, 0.4f, 0});
  // The order matters: the checks below take indices 0 and 1 as the front wheels and 2 and 3 as
  // the rear. Each model is a child of the car, so its local rotation holds only steering and
  // spin.
  for (const char* name : {"FL", "FR", "RL", "RR"}) car->wheelModels.emplace_back(GameObject::Create(name, car->gameObject));
  Drive(car, 0.5f);
  Steps(20);
  // The wheel's pitch turns by distance / radius: a 0.4 m wheel turns a radian every 0.4 m.
  auto pitch = [&](int i) {
    // A pitch of 30 degrees tips forward to (0, -0.5, 0.87), and atan2(0.5, 0.87) gives the 30
    // degrees back. Wheel 2 is measured because a rear wheel has no steering mixed in.
    Vector3 f = car->wheelModels[std::size_t(i)]->transform.localRotation * Vector3::forward();
    return std::atan2(-f.y, f.z);
  };
  float turned = 0, rolled = 0, last = pitch(2);
  Vector3 from = car->transform().position();
  for (int i = 0; i < 30; ++i) {
    Steps(1);
    float now = pitch(2);
    float d = now - last;
    // The angle jumps at half a turn: from 3.0 to -3.0 the difference is -6.0, and adding a full
    // turn gives the true 0.28. This holds while a wheel turns less than half a turn per step,
    // about 63 m/s for a 0.4 m wheel.
    if (d > Mathf::PI) d -= 2 * Mathf::PI;
    if (d < -Mathf::PI) d += 2 * Mathf::PI;
    turned += d;
    last = now;
  }
  // The straight line between start and end equals the distance rolled only because the car has
  // not steered yet.
  rolled = Vector3::Distance(car->transform().position(), from);
  ASSERT_GT(rolled, 1.0f);
  EXPECT_NEAR(turned, rolled / car->wheelRadius, 0.1f * rolled / car->wheelRadius) << "rolling forward turns the top forward";

  // Full right lock at walking pace: the front wheels turn right by up to the steer angle, the rear stay straight.
  Drive(car, 0.2f, 1);
  Steps(50);
  auto yaw = [&](int i) {  // of the axle, which the spin leaves alone
    // A right turn of 30 degrees takes the axle to (0.87, 0, -0.5), so negating z makes right
    // positive: atan2(0.5, 0.87) is 30 degrees.
    Vector3 axle = car->wheelModels[std::size_t(i)]->transform.localRotation * Vector3::right();
    return std::atan2(-axle.z, axle.x) * Mathf::Rad2Deg;
  };
  for (int i : {0, 1}) {
    EXPECT_GT(yaw(i), 15.0f) << "front wheel " << i;
    EXPECT_LE(yaw(i), car->maxSteerAngle + 0.5f) << "front wheel " << i;
  }
  for (int i : {2, 3}) EXPECT_NEAR(yaw(i), 0.0f, 0.5f) << "rear wheel " << i;
}

TEST_F(VehicleTest, TheChaseCameraSitsBehindAndAboveItsTargetAndTheWheelCameraBesideIt) {
  Slab("Ground", {0, -0.5f, 0}, {40, 1, 40});
  VehicleController* car = Car({0, 0.4f, 0}, 90);
  GameObject* rig = GameObject::Create("Rig");
  auto* cam = rig->AddComponent<VehicleCamera>();
  cam->height = 3;
  cam->distance = 8;
  cam->SetTarget(car);
  // Read before any step, so SetTarget itself has to put the camera in place rather than let it
  // glide there.
  Vector3 p = rig->transform.position();
  EXPECT_NEAR(p.x, -8.0f, 0.1f) << "the car faces +x";
  EXPECT_NEAR(p.y, car->transform().position().y + 3, 0.1f);
  EXPECT_GT(Vector3::Dot(rig->transform.forward(), Vector3::right()), 0.9f);
  cam->ChangeCamera(VehicleCameraMode::Wheel);
  Steps(1);
  EXPECT_LT(Vector3::Distance(rig->transform.position(), car->transform().position()), 2.0f);
}

// Whether `p` lies inside (or within 5 cm of) the box collider of `box`.
static bool InsideBox(const Vector3& p, GameObject* box) {
  // Working in the box's own frame makes the test hold for turned boxes too. Half the size is
  // measured from the object's origin, which fits Slab's boxes, whose collider is centred there.
  Vector3 local = box->transform.InverseTransformPoint(p);
  Vector3 half = box->GetComponent<BoxCollider>()->size * 0.5f;
  return std::fabs(local.x) < half.x + 0.05f && std::fabs(local.y) < half.y + 0.05f && std::fabs(local.z) < half.z + 0.05f;
}

TEST_F(VehicleTest, TheChaseCameraNeverEndsInsideASolidShape) {
  // The car faces +x, so the chase view wants to sit 8 m behind it (x = -8) and 3 m up.
  struct Case {
    const char* name;
    Vector3 centre, size;
    float turnTo;  // the car's heading after the first frame, degrees
  };
  // Each solid is placed to catch the camera. The wall fills x from -11 to -7 and holds the wanted
  // point itself. The deck starts at y = 1.45 and reaches to x = 1, so it covers the point 3 m
  // above the car. The pillar fills 3.4 to 5.8 along -x and +z; a swing from (-8, 0) to (0, 8)
  // passes its middle at about (-5.7, 5.7).
  const Case cases[] = {
      {"a wall behind the car", {-9, 3, 0}, {4, 8, 12}, 90},
      {"the deck the car came to rest under, low enough to bury the point above the car", {-10, 3.85f, 0}, {22, 4.8f, 12}, 90},
      {"a pillar the view swings through as the car turns", {-4.6f, 3, 4.6f}, {2.4f, 10, 2.4f}, 180},
  };
  for (const Case& c : cases) {
    GameObject* ground = Slab("Ground", {0, -0.5f, 0}, {60, 1, 60});
    VehicleController* car = Car({0, 0.4f, 0}, 90);
    Steps(50);  // settled on its wheels
    GameObject* solid = Slab("Solid", c.centre, c.size);
    GameObject* rig = GameObject::Create("Rig");
    auto* cam = rig->AddComponent<VehicleCamera>();
    cam->height = 3;
    cam->distance = 8;
    cam->SetTarget(car);
    car->transform().SetRotation(Quaternion::Euler(0, c.turnTo, 0));
    Engine::Get().NotifyTeleported(*car->gameObject);
    for (int frame = 0; frame < 90; ++frame) {
      // Checked before the step, so frame 0 is the place SetTarget chose.
      Vector3 p = rig->transform.position();
      ASSERT_FALSE(InsideBox(p, solid)) << c.name << ": frame " << frame << " at " << p.x << ", " << p.y << ", " << p.z;
      ASSERT_FALSE(InsideBox(p, ground)) << c.name << ": frame " << frame;
      Steps(1);
    }
    // Keeps the camera from passing by simply collapsing onto the car.
    EXPECT_GT(Vector3::Distance(rig->transform.position(), car->transform().position()), 1.0f) << c.name;
    // The cases share the same coordinates, so leftovers would get in the way of the next one.
    for (GameObject* g : {ground, solid, rig, car->gameObject}) GameObject::Destroy(g);
    Steps(1);
  }
}

TEST(VehicleCameraTest, SpeedStreaksShowOnlyAboveTheThresholdAndGrowToFullAtTopSpeed) {
  VehicleCamera cam;
  cam.speedLinesFrom = 0.6f;
  struct Case {
    float share, strength;
  };
  // Strength grows linearly from the threshold to top speed: a share of 0.7 gives (0.7 - 0.6) /
  // 0.4 = 0.25. Shares outside that span are held at 0 or 1.
  for (Case c : {Case{0, 0}, Case{0.3f, 0}, Case{0.6f, 0}, Case{0.7f, 0.25f}, Case{0.8f, 0.5f}, Case{1, 1}, Case{1.5f, 1}, Case{-1, 0}})
    EXPECT_NEAR(cam.SpeedLineStrength(c.share), c.strength, 1e-4f) << c.share;
}

TEST_F(VehicleTest, TheDashboardShowsTheBoundVehiclesSpeed) {
  Slab("Ground", {0, -0.5f, 0}, {40, 1, 400});
  VehicleController* car = Car({0, 0.4f, 0});
  GameObject* dash = GameObject::Create("Dashboard");
  auto* d = dash->AddComponent<VehicleDashboard>();
  d->speedText = GameObject::Create("Speed", dash)->AddComponent<Text>();
  d->SetVehicle(car);
  Steps(1);
  EXPECT_EQ(d->speedText->text, "Engine off");
  Drive(car, 1);
  Steps(100);
  // The speed is in metres per second, so 10 shows as "36 km/h". The texts must match exactly, so
  // rounding has to be to the nearest whole number, not down.
  EXPECT_EQ(d->speedText->text, std::to_string(int(std::lround(car->speed() * 3.6f))) + " km/h");
  EXPECT_EQ(VehicleDashboard::FindFirst(), d);
}

// ---------------------------------------------------------------------------------------------

class CharacterTest : public VehicleTest {
 protected:
  // With its centre at half its height, the capsule's foot is at the object's origin, so y = 0
  // means standing on the ground.
  static ThirdPersonController* Walker(Vector3 pos) {
    GameObject* g = GameObject::Create("Walker");
    g->transform.SetPosition(pos);
    g->AddComponent<Rigidbody>()->mass = 70;
    auto* capsule = g->AddComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    capsule->center = {0, 0.9f, 0};
    capsule->friction = 0;
    auto* c = g->AddComponent<ThirdPersonController>();
    c->externalInput = true;
    return c;
  }
};

TEST_F(CharacterTest, WalksForwardTurnsAndStaysUpright) {
  Slab("Ground", {0, -0.5f, 0}, {100, 1, 100});
  ThirdPersonController* w = Walker({0, 0, 0});
  w->moveInput = 1;
  Steps(50);
  // One second of walking, so the distance covered equals the speed in number; the tolerance
  // leaves room for getting up to pace.
  EXPECT_NEAR(w->transform().position().z, w->walkSpeed, 0.3f);
  EXPECT_NEAR(w->transform().position().y, 0.0f, 0.05f);
  EXPECT_TRUE(w->grounded());
  w->moveInput = 0;
  w->turnInput = 1;
  Steps(25);  // half a second of turning right
  EXPECT_NEAR(w->transform().eulerAngles().y, w->turnSpeed * 0.5f, 2.0f);
  EXPECT_NEAR(Vector3::Dot(w->transform().up(), Vector3::up()), 1.0f, 1e-4f);
}

TEST_F(CharacterTest, KeepsToTheGroundWalkingDownASlope) {
  Slab("Slope", {0, -5, 20}, {10, 1, 44}, {15, 0, 0});  // falls away along +z
  // The slope's top face is at about y = 0.61 here (-4.48 at z = 20, plus 19 times tan 15), so the
  // walker starts just above it.
  ThirdPersonController* w = Walker({0, 0.7f, 1});
  Steps(20);
  w->moveInput = 1;
  int airborneSteps = 0;
  for (int i = 0; i < 200; ++i) {
    Steps(1);
    // Counted at every step, because a walker that hops down the slope could still happen to be
    // grounded at the end.
    if (!w->grounded()) ++airborneSteps;
  }
  EXPECT_GT(w->transform().position().z, 12.0f);
  EXPECT_LT(airborneSteps, 5);
}

TEST_F(CharacterTest, StandsStillOnARampSlopeAndWalksUpIt) {
  Slab("Slope", {0, -5, 20}, {10, 1, 60}, {24, 0, 0});  // a ramp's 24 degrees, falling away along +z
  ThirdPersonController* w = Walker({0, -3.2f, 18});
  Steps(50);
  // Taken after a second, so the drop onto the slope, whose surface is about 0.36 m below the
  // start, does not count as sliding.
  Vector3 standing = w->transform().position();
  Steps(150);  // three seconds with no input
  EXPECT_LT(Vector3::Distance(w->transform().position(), standing), 0.2f) << "no slide down the slope";
  EXPECT_TRUE(w->grounded());
  w->transform().SetRotation(Quaternion::Euler(0, 180, 0));  // facing up the slope
  w->moveInput = 1;
  Steps(100);
  EXPECT_LT(w->transform().position().z, standing.z - 4.5f) << "two seconds uphill at walking pace";
  // Agrees with the distance above: 4.5 m along z on a 24 degree slope is a climb of 4.5 times
  // 0.445, or 2 m.
  EXPECT_GT(w->transform().position().y, standing.y + 2.0f);
}

TEST_F(CharacterTest, WalksIntoAParkedVehicleWithoutClimbingIt) {
  Slab("Ground", {0, -0.5f, 0}, {100, 1, 100});
  // Turned by 90 degrees, the car stands across the path with its side at z = 4.1. A walker of
  // radius 0.3 touches it at about 3.8, and the limit of 4.5 below allows for a small push.
  VehicleController* car = Car({0, 0.32f, 5}, 90);
  Steps(5);
  ThirdPersonController* w = Walker({0, 0, 0});
  w->moveInput = 1;
  Steps(150);
  EXPECT_LT(w->transform().position().z, 4.5f);
  EXPECT_LT(w->transform().position().y, 0.2f);
  EXPECT_GT(Vector3::Dot(car->transform().up(), Vector3::up()), 0.99f);
}

}  // namespace
