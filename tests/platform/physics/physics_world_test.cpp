/*
 * Builds small scenes of boxes, capsules and triangle meshes, steps the engine through them and
 * compares positions, speeds, contact events and ray or ball casts with figures worked out by
 * hand. The fixture makes an object with Box, which stands still as scenery until Body gives it a
 * rigid body; Listener components on the objects note the events for reading afterwards. The
 * engine and Physics::gravity are shared by the whole process, so both are put back before and
 * after each test. Casts are often made without a step before them, and so also check that changes
 * to the scene are seen at once.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/core/time.h"

namespace {

// Writes down every contact event its object hears, as "<event>:<other collider's object>".
class Listener : public Component {
 public:
  // In the order heard, so comparing the whole list also shows that nothing came twice.
  std::vector<std::string> events;
  Collision lastCollision;
  void OnTriggerEnter(Collider& other) override { events.push_back("TriggerEnter:" + other.gameObject->name); }
  void OnTriggerExit(Collider& other) override { events.push_back("TriggerExit:" + other.gameObject->name); }
  void OnCollisionEnter(const Collision& c) override {
    // Names the object the other collider sits on, which for a child collider is the child and not
    // the object with the body.
    events.push_back("CollisionEnter:" + c.collider->gameObject->name);
    lastCollision = c;
  }
};

class PhysicsWorldTest : public ::testing::Test {
 protected:
  // Resetting the engine does not bring gravity back, so a test that changed it would otherwise
  // alter the ones after it.
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    Physics::gravity = Physics::defaultGravity();
  }
  void TearDown() override {
    Engine::Get().Reset();
    Physics::gravity = Physics::defaultGravity();
  }

  // `pos` is in the world even when a parent is given: a child put at z 6 under a parent at z 6
  // stays at z 6. The size is that of the whole box, not half of it.
  static GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, bool trigger = false,
                         GameObject* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform.SetPosition(pos);
    auto* c = g->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return g;
  }
  // The object needs no collider of its own; those of its children count as the body's, as the
  // cars below rely on.
  static Rigidbody* Body(GameObject* g, float mass = 1) {
    auto* rb = g->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  // The centre is half the thickness below zero, which puts the top at y 0. A one-metre box at
  // rest therefore has its centre at y 0.5.
  static GameObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {100, 1, 100}); }

  // Whole fixed steps: 50 frames of 0.02 s.
  void Steps(int n) {
    // A frame as long as a fixed step gives one step for each frame. The value stays set after the
    // call.
    Engine::Get().frameTime = 0.02;
    Engine::Get().Step(n);
  }
};

TEST_F(PhysicsWorldTest, ABodyFallsUnderGravityAndComesToRestOnTheGround) {
  Ground();
  GameObject* crate = Box("Crate", {0, 5, 0}, {1, 1, 1});
  Body(crate);
  Steps(25);  // half a second: 0.5 * 9.81 * 0.25 m dropped
  // Adding gravity step by step can drop a little more than the formula: 9.81 * 0.0004 * 325 =
  // 1.28 m over 25 steps against 1.23 m, well within the tolerance.
  EXPECT_NEAR(crate->transform.position().y, 5 - 0.5f * 9.81f * 0.25f, 0.1f);
  // The whole fall of 4.5 m takes about a second, so these three seconds leave time to settle.
  Steps(150);
  EXPECT_NEAR(crate->transform.position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsWorldTest, GravityIsSettable) {
  Physics::gravity = {0, 0, 0};
  GameObject* crate = Box("Crate", {0, 5, 0}, {1, 1, 1});
  Body(crate)->SetVelocity({1, 0, 0});
  Steps(50);
  // One second at 1 m/s; the narrow tolerance also shows that a new body is hardly slowed by drag.
  EXPECT_NEAR(crate->transform.position().x, 1.0f, 0.02f);
  EXPECT_FLOAT_EQ(crate->transform.position().y, 5.0f);
}

TEST_F(PhysicsWorldTest, ConstraintsFreezeTheAxesTheyName) {
  struct Case {
    RigidbodyConstraints constraints;
    Vector3 expectedMove;  // after one second at velocity (1, 1, 1) without gravity
    bool spins;
  };
  const std::vector<Case> cases = {
      {RigidbodyConstraints::None, {1, 1, 1}, true},
      {RigidbodyConstraints::FreezePositionX, {0, 1, 1}, true},
      {RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezePositionZ, {1, 0, 0}, true},
      {RigidbodyConstraints::FreezeRotation, {1, 1, 1}, false},
      {RigidbodyConstraints::FreezeAll, {0, 0, 0}, false},
  };
  Physics::gravity = {0, 0, 0};
  for (const Case& c : cases) {
    // Each case starts from an empty world, while the zero gravity set before the loop stays in
    // force.
    Engine::Get().Reset();
    GameObject* crate = Box("Crate", {0, 0, 0}, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    // Without drag the spin of 2 rad/s makes about 115 degrees in the second, far past the 10
    // degrees that count as spinning below.
    rb->angularDrag = 0;
    // Brings the body into the world first, so the velocities and constraints that follow reach a
    // body already being simulated.
    Steps(1);
    rb->SetVelocity({1, 1, 1});
    rb->SetAngularVelocity({0, 2, 0});
    rb->constraints = c.constraints;  // set while moving: the frozen axes stop at once
    Vector3 start = crate->transform.position();
    Steps(50);
    Vector3 moved = crate->transform.position() - start;
    SCOPED_TRACE(static_cast<int>(c.constraints));
    EXPECT_NEAR(moved.x, c.expectedMove.x, 0.02f);
    EXPECT_NEAR(moved.y, c.expectedMove.y, 0.02f);
    EXPECT_NEAR(moved.z, c.expectedMove.z, 0.02f);
    EXPECT_EQ(Quaternion::Angle(crate->transform.rotation(), Quaternion::identity()) > 10, c.spins);
  }
  // Clearing the constraints lets the body move again.
  Engine::Get().Reset();
  GameObject* crate = Box("Crate", {0, 0, 0}, {1, 1, 1});
  Rigidbody* rb = Body(crate);
  rb->constraints = RigidbodyConstraints::FreezeAll;
  Steps(1);
  rb->constraints = RigidbodyConstraints::None;
  Physics::gravity = Physics::defaultGravity();
  // Half a second of falling is about 1.2 m. A body that stayed frozen after being released would
  // still be at y 0.
  Steps(25);
  EXPECT_LT(crate->transform.position().y, -0.5f);
}

TEST_F(PhysicsWorldTest, TriggerEnterAndExitReachBothObjectsAndTheBodyOfATouchedChildCollider) {
  Physics::gravity = {0, 0, 0};
  // The zone reaches from z 4.5 to 5.5 and the hull half a metre each way, so they overlap while
  // the car is between z 4 and 6, from 0.8 s to 1.2 s.
  GameObject* zone = Box("Zone", {0, 0, 5}, {4, 4, 1}, true);
  auto* zoneEars = zone->AddComponent<Listener>();
  GameObject* car = GameObject::Create("Car");
  auto* carEars = car->AddComponent<Listener>();
  Rigidbody* rb = Body(car);
  // The collider is added under a body that already exists and still has to become part of it.
  GameObject* hull = Box("Hull", {0, 0, 0}, {1, 1, 1}, false, car);
  auto* hullEars = hull->AddComponent<Listener>();
  rb->SetVelocity({0, 0, 5});
  Steps(100);  // passes through the zone within two seconds
  // The zone hears of Hull, the object with the collider, not of Car. Car has no collider but
  // hears the same events as its hull, since it carries the body.
  EXPECT_EQ(zoneEars->events, (std::vector<std::string>{"TriggerEnter:Hull", "TriggerExit:Hull"}));
  EXPECT_EQ(hullEars->events, (std::vector<std::string>{"TriggerEnter:Zone", "TriggerExit:Zone"}));
  EXPECT_EQ(carEars->events, hullEars->events);
  EXPECT_GT(car->transform.position().z, 9.5f) << "a trigger never stops what passes through";
}

TEST_F(PhysicsWorldTest, CollisionEnterReachesBothSidesOnceWithTheOtherSideAndItsSpeed) {
  Ground();
  auto* groundEars = GameObject::Find("Ground")->AddComponent<Listener>();
  GameObject* crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
  auto* crateEars = crate->AddComponent<Listener>();
  Body(crate);
  // The crate lands after about 0.7 s and lies there for the rest of the two seconds; lasting
  // contact must not be told as a new one.
  Steps(100);
  EXPECT_EQ(crateEars->events, std::vector<std::string>{"CollisionEnter:Ground"});
  EXPECT_EQ(groundEars->events, std::vector<std::string>{"CollisionEnter:Crate"});
  EXPECT_EQ(crateEars->lastCollision.gameObject, GameObject::Find("Ground"));
  EXPECT_EQ(crateEars->lastCollision.rigidbody, nullptr);
  // Negative because the crate was moving down against the ground, and taken from before the
  // impact: afterwards the speed would be near zero.
  EXPECT_LT(crateEars->lastCollision.relativeVelocity.y, -5.0f) << "about 7 m/s after a 2.5 m fall";
  EXPECT_EQ(groundEars->lastCollision.rigidbody, crate->GetComponent<Rigidbody>());
}

TEST_F(PhysicsWorldTest, ABodyTouchesWhatItRestsOnByAnyOfItsCollidersButNeverATriggerOrTheAir) {
  Ground();
  // The zone fills y 2 to 4, in the car's path and clear of the ground.
  Box("Zone", {0, 3, 0}, {4, 2, 4}, true);
  GameObject* car = GameObject::Create("Car");
  car->transform.SetPosition({0, 6, 0});
  Rigidbody* rb = Body(car);
  Box("Roof", {0, 6, 0}, {1, 0.5f, 1}, false, car);  // a child collider, as a vehicle's cabin
  Steps(1);
  EXPECT_FALSE(rb->IsTouching()) << "in the air";
  bool touchedInTheZone = false;
  // Ends with the roof's underside near y 2.25, still inside the zone and far above the ground, so
  // a touch seen here could only come from the trigger.
  while (car->transform.position().y > 2.5f) {
    Steps(1);
    touchedInTheZone = touchedInTheZone || rb->IsTouching();
  }
  EXPECT_FALSE(touchedInTheZone) << "falling through a trigger zone";
  Steps(100);
  ASSERT_NEAR(car->transform.position().y, 0.25f, 0.05f);
  EXPECT_TRUE(rb->IsTouching()) << "resting on the ground by its child collider";
  car->transform.SetPosition({0, 10, 0});
  // Tells the physics that the car was put elsewhere on purpose. The step after it is needed
  // before the touch with the ground is gone.
  Engine::Get().NotifyTeleported(*car);
  Steps(1);
  EXPECT_FALSE(rb->IsTouching()) << "lifted off";
}

TEST_F(PhysicsWorldTest, ADisabledColliderNeitherBlocksNorTriggers) {
  GameObject* floor = Ground();
  GameObject* zone = Box("Zone", {0, 2, 0}, {4, 1, 4}, true);
  auto* ears = zone->AddComponent<Listener>();
  zone->GetComponent<BoxCollider>()->SetEnabled(false);
  floor->GetComponent<BoxCollider>()->SetEnabled(false);
  GameObject* crate = Box("Crate", {0, 4, 0}, {1, 1, 1});
  Body(crate);
  // In 1.5 s the crate would fall about 11 m, through the zone and past the floor, whose underside
  // is at y -1.
  Steps(75);
  EXPECT_TRUE(ears->events.empty());
  EXPECT_LT(crate->transform.position().y, -1.0f) << "fell through the disabled floor";
}

TEST_F(PhysicsWorldTest, RaycastReportsTheNearestSolidColliderItsBodyAndThePoint) {
  // Along the ray the near faces are at z 2 for the zone, 5 for the door and 9 for this box.
  // Skipping the trigger must give the door, not the box behind it. No step is run, so the ray has
  // to find colliders just added.
  Box("Far", {0, 0, 10}, {2, 2, 2});
  Box("Zone", {0, 0, 3}, {2, 2, 2}, true);
  GameObject* car = GameObject::Create("Car");
  car->transform.SetPosition({0, 0, 6});
  Body(car)->useGravity = false;
  Box("Door", {0, 0, 6}, {2, 2, 2}, false, car);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20));
  EXPECT_EQ(hit.collider->gameObject->name, "Door");
  EXPECT_EQ(hit.gameObject()->name, "Car") << "the body's object, as the probe looks for it";
  EXPECT_NEAR(hit.point.z, 5.0f, 0.05f);
  EXPECT_NEAR(hit.distance, 5.0f, 0.05f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 0.01f);

  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20, true));
  EXPECT_EQ(hit.collider->gameObject->name, "Zone") << "triggers only when asked for";
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.5f)) << "too short";
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}, 20)) << "nothing above";
}

TEST_F(PhysicsWorldTest, ARayStartingInsideAColliderSeesPastIt) {
  GameObject* me = GameObject::Create("Me");
  auto* capsule = me->AddComponent<CapsuleCollider>();
  capsule->radius = 0.3f;
  capsule->height = 1.8f;
  Box("Wall", {0, 0, 3}, {4, 4, 1});
  RaycastHit hit;
  // The ray starts inside the capsule, as one cast from a character's own body would. The capsule
  // must not be the hit; the wall's face is at z 2.5.
  ASSERT_TRUE(Physics::Raycast({0, 0.2f, 0}, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.collider->gameObject->name, "Wall");
}

TEST_F(PhysicsWorldTest, ScriptsMovingAStaticColliderMoveItForRaysAndBodies) {
  GameObject* wall = Box("Wall", {0, 0, 3}, {4, 4, 1});
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
  // A plain move of the transform, with no step and no notice to the engine, must already count
  // for the next ray.
  wall->transform.SetPosition({20, 0, 3});
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
}

TEST_F(PhysicsWorldTest, TeleportStopsTheBodyWhereItWasPut) {
  Physics::gravity = {0, 0, 0};
  GameObject* crate = Box("Crate", {0, 0, 0}, {1, 1, 1});
  Rigidbody* rb = Body(crate);
  rb->SetVelocity({3, 0, 0});
  Steps(10);
  crate->transform.SetPosition({0, 10, 0});
  // This notice is what makes the move a teleport and takes the speed away; without it the body
  // keeps moving, as the next test shows.
  Engine::Get().NotifyTeleported(*crate);
  Steps(10);
  // Exact equality holds because there is neither gravity nor speed left to shift the crate.
  EXPECT_EQ(crate->transform.position(), Vector3(0, 10, 0));
  EXPECT_EQ(rb->velocity(), Vector3::zero());
}

TEST_F(PhysicsWorldTest, MovingABodyByItsTransformKeepsItsSpeed) {
  Physics::gravity = {0, 0, 0};
  GameObject* crate = Box("Crate", {0, 0, 0}, {1, 1, 1});
  Rigidbody* rb = Body(crate);
  rb->SetVelocity({3, 0, 0});
  Steps(5);
  // This also sets x back to 0, so the 50 steps at 3 m/s end at x 3.0; the distance covered before
  // the move does not count.
  crate->transform.SetPosition({0, 10, 0});
  Steps(50);
  EXPECT_NEAR(crate->transform.position().x, 3.0f, 0.05f);
  EXPECT_FLOAT_EQ(crate->transform.position().y, 10.0f);
}

TEST_F(PhysicsWorldTest, DestroyedAndHiddenObjectsLeaveTheWorld) {
  Ground();
  GameObject* a = Box("A", {0, 3, 0}, {1, 1, 1});
  Body(a);
  // B has a collider but no rigid body, yet it counts in bodyCount too, so losing both objects
  // lowers the count by two.
  GameObject* b = Box("B", {5, 3, 0}, {1, 1, 1});
  Steps(1);
  int before = PhysicsWorld::Get().bodyCount();
  GameObject::Destroy(a);
  b->SetActive(false);
  Steps(1);
  EXPECT_EQ(PhysicsWorld::Get().bodyCount(), before - 2);
  // The ray goes from y 10 down to y 2. It would meet the box's top at 3.5 but cannot reach the
  // ground at 0, so a hit can only be the box. Once shown again, the box is found without a step.
  EXPECT_FALSE(Physics::Raycast({5, 10, 0}, {0, -1, 0}, 8)) << "the hidden box is gone";
  b->SetActive(true);
  EXPECT_TRUE(Physics::Raycast({5, 10, 0}, {0, -1, 0}, 8));
}

TEST_F(PhysicsWorldTest, ASleepingBodyStaysPutUntilSomethingHitsIt) {
  Ground();
  GameObject* parked = Box("Parked", {0, 3, 0}, {1, 1, 1});
  Rigidbody* rb = Body(parked);
  // Put to sleep before the first step, so it hangs in the air in spite of gravity.
  rb->Sleep();
  Steps(50);
  EXPECT_EQ(parked->transform.position(), Vector3(0, 3, 0));
  EXPECT_TRUE(rb->IsSleeping());
  GameObject* ball = Box("Ball", {0, 6, 0}, {0.5f, 0.5f, 0.5f});
  Body(ball);
  // The box falls 2.25 m onto the sleeping one in about 0.7 s, which leaves over a second for the
  // push to show.
  Steps(100);
  EXPECT_FALSE(parked->transform.position() == Vector3(0, 3, 0)) << "woken by the falling box";
}

TEST_F(PhysicsWorldTest, AStaticTriangleMeshHoldsABody) {
  GameObject* floor = GameObject::Create("Floor");
  auto* mesh = floor->AddComponent<MeshCollider>();
  mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  // The corners are ordered so that both triangles face up: for 0, 2, 1 the cross product of the
  // edges points along +y. The crate falls onto that side.
  mesh->triangles = {0, 2, 1, 0, 3, 2};
  GameObject* crate = Box("Crate", {0, 2, 0}, {1, 1, 1});
  Body(crate);
  Steps(150);
  EXPECT_NEAR(crate->transform.position().y, 0.5f, 0.06f);
}

TEST_F(PhysicsWorldTest, InterpolatedBodiesMoveEveryFrameAndBodiesAtRestStandExactlyStill) {
  Physics::gravity = {0, 0, 0};
  // In a second, 50 of the 60 frames bring a step and about ten do not. A plain body stands still
  // in those ten, while an interpolated one is still moved.
  Engine::Get().frameTime = 1.0 / 60;  // 50 steps a second against 60 frames
  Engine::Get().Step(7);  // the first bodies arrive with the fixed-step clock part-way through a step
  GameObject* smooth = Box("Smooth", {0, 0, 0}, {1, 1, 1});
  Rigidbody* a = Body(smooth);
  a->interpolate = true;
  GameObject* plain = Box("Plain", {0, 0, 5}, {1, 1, 1});
  Rigidbody* b = Body(plain);
  Engine::Get().Step(2);
  a->SetVelocity({1, 0, 0});
  b->SetVelocity({1, 0, 0});
  int smoothStills = 0, plainStills = 0;
  for (int i = 0; i < 60; ++i) {
    float sx = smooth->transform.position().x, px = plain->transform.position().x;
    Engine::Get().Step(1);
    // Compared exactly, since even the smallest move in a frame counts as moving.
    if (smooth->transform.position().x == sx) ++smoothStills;
    if (plain->transform.position().x == px) ++plainStills;
  }
  EXPECT_EQ(smoothStills, 0);
  EXPECT_GT(plainStills, 5) << "frames without a step";
  EXPECT_NEAR(smooth->transform.position().x, 1.0f, 0.05f);

  a->SetVelocity({0.001f, 0, 0});
  Engine::Get().Step(5);
  // Taken a few frames after the speed drops, once the drawn position has caught up. In the next
  // second the body would creep 1 mm, so equality shows that it is held.
  Vector3 rest = smooth->transform.position();
  Engine::Get().Step(60);
  EXPECT_EQ(smooth->transform.position(), rest) << "creeping at a millimetre a second counts as standing";
}

}  // namespace

namespace {

// The moving crate and the trigger stand in the ball's way to the wall, and both must be passed
// over.
TEST_F(PhysicsWorldTest, ABallCastMeetsStaticCollidersOnlyAndEachBoxAsIfGrownByItsRadius) {
  Box("Wall", {0, 0, 10}, {4, 4, 2});
  Box("Deck", {0, -2, 170}, {16, 4, 300});  // top at y 0 from z 20 on, as long as a ramp's descent
  Body(Box("Crate", {0, 0, 5}, {1, 1, 1}))->useGravity = false;
  Box("Zone", {0, 0, 3}, {2, 2, 2}, true);
  GameObject* floor = GameObject::Create("Floor");
  floor->transform.SetPosition({50, 0, 0});
  auto* mesh = floor->AddComponent<MeshCollider>();
  mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  mesh->triangles = {0, 2, 1, 0, 3, 2};

  struct Case {
    const char* what;
    Vector3 from, direction;
    float radius, reach;
    const char* hits;  // "" for none
    // How far the ball's centre travels, not how far away the surface is; 0 goes with the cases
    // that hit nothing.
    float distance;
  };
  // The wall's face is at z 9, so a ball of radius 0.5 stops at 8.5. Growing the wall's half width
  // of 2 to 2.5 makes x 2.3 a hit and 2.6 a miss; at 2.3 a truly round ball would get to 8.6, but
  // the grown box stops it at 8.5. Over the deck the ball sinks 0.005 per metre, so from y 0.7 it
  // is down to 0.5 after 40 m.
  const Case cases[] = {
      {"the wall's face, short by the radius, past the body and the trigger", {0, 0, 0}, {0, 0, 1}, 0.5f, 20, "Wall", 8.5f},
      {"a ray of no radius reaches the face itself", {0, 0, 0}, {0, 0, 1}, 0, 20, "Wall", 9},
      {"too short to reach it", {0, 0, 0}, {0, 0, 1}, 0.5f, 8, "", 0},
      {"past the wall's edge by less than the radius", {2.3f, 0, 0}, {0, 0, 1}, 0.5f, 15, "Wall", 8.5f},
      {"past it by more", {2.6f, 0, 0}, {0, 0, 1}, 0.5f, 15, "", 0},
      {"passing over the long deck closer than the radius", {0, 0.7f, 200}, {0, -0.005f, 1}, 0.5f, 60, "Deck", 40},
      {"starting within the deck's grown top, blind to it", {0, 0.3f, 200}, {0, -1, 0}, 0.5f, 5, "", 0},
      {"down onto a triangle mesh", {50, 5, 0}, {0, -1, 0}, 0.5f, 10, "Floor", 4.5f},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool met = Physics::SphereCastStatic(c.from, c.radius, c.direction, hit, c.reach);
    // The collider is read only after a hit, because `hit` is not filled in otherwise.
    EXPECT_EQ(met ? hit.collider->gameObject->name : "", c.hits) << c.what;
    if (met && c.distance > 0) EXPECT_NEAR(hit.distance, c.distance, 0.05f) << c.what;
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCastStatic({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 20));
  // The point lies on the wall itself at z 9, while the distance for the same cast is 8.5.
  EXPECT_NEAR(hit.point.z, 9.0f, 0.01f) << "where the ball touches the face";
  EXPECT_NEAR(hit.normal.z, -1.0f, 0.01f);

  // The ball reaches z 9.3, past the face at 9; from 8.4 it reaches only 8.9.
  EXPECT_TRUE(Physics::CheckSphereStatic({0, 0, 8.8f}, 0.5f)) << "touching the wall";
  EXPECT_FALSE(Physics::CheckSphereStatic({0, 0, 8.4f}, 0.5f));
  EXPECT_FALSE(Physics::CheckSphereStatic({0, 0, 5}, 0.2f)) << "inside the moving crate, which it does not see";
}

}  // namespace
