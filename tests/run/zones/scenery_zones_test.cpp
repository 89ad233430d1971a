// The character fall, the bystander, the pickups and the carried section.
#include <string>

#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collision.h"
#include "platform/render/mesh_renderer.h"
#include "run/char_fail.h"
#include "run/char_hit_detect.h"
#include "run/final_collect.h"
#include "run/make_animtrue.h"
#include "run/un_freeze.h"
#include "run/zones/zones_fixture.h"

namespace zones_test {
namespace {

// Each test builds a small scene inside the function it gives to Load, brings a body into a zone
// and runs time until the zone answers. What the zone did is read from outside: scene history, log
// lines, the shared pickup count, and which objects, colliders and animators are still on. Delays
// are pinned by looking shortly before and shortly after the moment they should end, so changing a
// delay in a component means changing the pair of waits here.
class SceneryZonesTest : public ZonesFixture {
 protected:
  // The test's own load is in the history too, so 1 means the run was never restarted and 2 means
  // it was restarted once.
  static int Loads() {
    int n = 0;
    for (auto& name : SceneManager::History()) n += name == kScene;
    return n;
  }
  // A hidden effect as the zone's first child, a little above it.
  static GameObject* Effect(GameObject* zone, const std::string& name) {
    GameObject* effect = GameObject::Create(name, zone);
    effect->transform.localPosition = {0, 1, 0};
    // It starts hidden, so finding it shown later proves that the zone switched it on.
    effect->SetActive(false);
    return effect;
  }
  // `effect` names the sound clip, not the visible effect, which is the sparkle child added last.
  // An empty name makes a silent pickup.
  static GameObject* Pickup(const std::string& name, Vector3 pos, const std::string& effect) {
    GameObject* pickup = Zone(name, pos, {2, 2, 2});
    pickup->AddComponent<MeshRenderer>()->shape = MeshShape::Sphere;
    pickup->AddComponent<AudioSource>()->playOnAwake = false;
    pickup->AddComponent<collectings>()->effect = effect;
    Effect(pickup, name + "Sparkle");
    return pickup;
  }
};

TEST_F(SceneryZonesTest, ACharacterFallingIntoTheFailZoneRestartsTheRun) {
  const struct {
    const char* tag;
    int loads;
  } cases[] = {{"MyChar", 2}, {"Player", 1}};
  for (auto c : cases) {
    SCOPED_TRACE(c.tag);
    // Both rows count loads from their own start. If the first row's two loads stayed in the
    // history, the second could not expect 1.
    Engine::Get().Reset();
    Load([] { Zone("Abyss", {0, 1.5f, 0})->AddComponent<charFail>(); });
    GameObject* walker = GameObject::Create("Walker");
    walker->tag = c.tag;
    walker->transform.SetPosition({0, 6, 0});
    walker->AddComponent<Rigidbody>()->mass = 70;
    walker->AddComponent<CapsuleCollider>();
    // Long enough to fall from 6 through the zone at 1.5 and for a restart to finish. The exact
    // count also shows that one fall does not restart the run twice.
    Seconds(2);
    EXPECT_EQ(Loads(), c.loads);
    EXPECT_EQ(SceneManager::ActiveSceneName(), kScene);
  }
}

TEST_F(SceneryZonesTest, ABystanderStopsAnimatingThenTurnsIntoARagdollWhenHitOnce) {
  Load([] {
    // A solid box, not a trigger, because the bystander answers to OnCollisionEnter.
    GameObject* bystander = Zone("Bystander", {0, 0.5f, 0}, {4, 1, 6}, "Untagged", /*trigger=*/false);
    auto* hit = bystander->AddComponent<CharHitDetect>();
    GameObject* normal = GameObject::Create("Normal", bystander);
    normal->AddComponent<Animator>();
    GameObject* ragdoll = GameObject::Create("Ragdoll", bystander);
    ragdoll->AddComponent<Animator>();
    ragdoll->SetActive(false);
    hit->NormalChar = normal;
    hit->RagdollChar = ragdoll;
    hit->DelayTime = 1;
  });
  auto animating = [](const char* name) { return Obj(name)->GetComponent<Animator>()->enabled(); };
  // DelayTime is 1, so the animator is still on at 0.9 s and off at 1.1 s. The ragdoll's animator
  // goes off as well, although its object is still hidden.
  Seconds(0.9);
  EXPECT_TRUE(animating("Normal"));
  Seconds(0.2);
  EXPECT_FALSE(animating("Normal"));
  EXPECT_FALSE(animating("Ragdoll"));

  auto* detector = Obj("Bystander")->GetComponent<CharHitDetect>();
  DropOnto(Obj("Bystander"));
  ASSERT_TRUE(RunUntil([] { return Shown("Ragdoll"); }));
  EXPECT_FALSE(Shown("Normal"));
  EXPECT_FALSE(Obj("Bystander")->GetComponent<BoxCollider>()->enabled()) << "the car goes through now";
  // With the box collider off, physics would bring no second hit, so one is delivered by hand. The
  // log must still hold a single "Collision" line, which shows that the component itself ignores
  // repeats.
  Collision again;
  again.gameObject = car;
  again.collider = &CarBody();
  detector->OnCollisionEnter(again);
  EXPECT_EQ(Lines("Collision"), 1);

  // The ragdoll is cleared away about 5 s after the hit: still there at 4.8 s, gone at 5.2 s.
  Seconds(4.8);
  EXPECT_TRUE(Shown("Ragdoll"));
  Seconds(0.4);
  EXPECT_FALSE(Shown("Ragdoll"));
}

TEST_F(SceneryZonesTest, PickupsCountOnceEachAndLeaveTheirEffectBehind) {
  // Taken before Load, because the pickups print their count while the scene starts.
  std::size_t before = Log::Count();
  Load([] {
    Pickup("Coin1", {0, 1.5f, 0}, "coin.wav");
    Pickup("Coin2", {20, 1.5f, 0}, "");
  });
  EXPECT_EQ(collectings::collected, 0);
  int printed = 0;
  for (auto& line : Log::Since(before)) printed += line.text == "0";
  EXPECT_EQ(printed, 2) << "each pickup prints the count when it starts";
  auto* coin1 = Obj("Coin1")->GetComponent<collectings>();
  auto* coin2 = Obj("Coin2")->GetComponent<collectings>();
  // Both pickups write the same static instance, and the test does not depend on which of them
  // starts last.
  EXPECT_TRUE(collectings::instance == coin1 || collectings::instance == coin2);
  EXPECT_EQ(coin1->auido.get(), Obj("Coin1")->GetComponent<AudioSource>());
  EXPECT_FALSE(coin2->auido) << "no sound clip, no sound source";

  DropOnto(Obj("Coin1"));
  ASSERT_TRUE(RunUntil([] { return collectings::collected > 0; }));
  EXPECT_EQ(collectings::collected, 1);
  GameObject* sparkle = Obj("Coin1Sparkle");
  EXPECT_TRUE(Shown(sparkle));
  // The sparkle must be detached, since as a child it would disappear when the pickup is switched
  // off a moment later. It keeps its place in the world: 1.5 for the pickup plus its own offset of
  // 1 gives 2.5.
  EXPECT_EQ(sparkle->parent(), nullptr);
  EXPECT_EQ(sparkle->transform.position(), Vector3(0, 2.5f, 0));
  EXPECT_FALSE(Obj("Coin1")->GetComponent<MeshRenderer>()->enabled());
  EXPECT_FALSE(Obj("Coin1")->GetComponent<BoxCollider>()->enabled());
  // The cabin following the body through the pickup collects nothing more.
  coin1->OnTriggerEnter(CarCabin());
  EXPECT_EQ(collectings::collected, 1);
  // Collecting hides the mesh and turns the collider off at once, but the object itself stays
  // active a little longer and is off within 0.15 s.
  EXPECT_TRUE(Shown("Coin1"));
  Seconds(0.15);
  EXPECT_FALSE(Shown("Coin1"));

  DropOnto(Obj("Coin2"));
  ASSERT_TRUE(RunUntil([] { return collectings::collected > 1; }));
  // The extra second lets the rest of the vehicle pass through, so a repeated count would show up
  // as 3.
  Seconds(1);
  EXPECT_EQ(collectings::collected, 2);
}

TEST_F(SceneryZonesTest, TheFinalPickupIsGoneForGood) {
  Load([] {
    GameObject* last = Zone("Trophy", {0, 1.5f, 0}, {2, 2, 2});
    last->AddComponent<FinalCollect>();
    Effect(last, "TrophyBurst");
  });
  DropOnto(Obj("Trophy"));
  // This pickup is destroyed, not just switched off like the counted ones, so the lookup by name
  // comes back null.
  ASSERT_TRUE(RunUntil([] { return Obj("Trophy") == nullptr; }));
  ASSERT_NE(Obj("TrophyBurst"), nullptr);
  EXPECT_TRUE(Shown("TrophyBurst"));
  EXPECT_EQ(Obj("TrophyBurst")->parent(), nullptr);
}

TEST_F(SceneryZonesTest, ACarriedSectionTakesTheVehicleAlongAndReleasesItFacingTheWayOn) {
  Load([] {
    GameObject* lift = GameObject::Create("Lift");
    lift->transform.SetPosition({40, 0, 0});
    auto* ride = lift->AddComponent<Animator>();
    // The lift climbs from 0 to 10 in two seconds. Its animator starts disabled, so it stays down
    // until the entry zone enables it.
    ride->keyframes = {{0, {40, 0, 0}, Quaternion::identity()}, {2, {40, 10, 0}, Quaternion::identity()}};
    ride->SetEnabled(false);
    // These two come before the zones, which look them up by name as they are set up.
    GameObject::Create("DrivingControls");
    GameObject::Create("Fade")->SetActive(false);
    auto* on = Zone("LiftIn", {40, 1.5f, 0})->AddComponent<MakeAnimtrue>();
    on->objToAnim = lift;
    on->controlsObj = Obj("DrivingControls");
    on->height = 6;
    on->dist = 12;
    // The exit sits 10 above the entry, the same as the lift's climb, so the vehicle meets it near
    // the top of the ride.
    auto* off = Zone("LiftOut", {40, 11.5f, 0})->AddComponent<UnFreeze>();
    off->controlsObj = Obj("DrivingControls");
    off->fadecanvas = Obj("Fade");
  });
  GameObject* lift = Obj("Lift");
  Rigidbody* rb = car->GetComponent<Rigidbody>();
  Place({40, 0, 0});
  ASSERT_TRUE(RunUntil([&] { return car->parent() == lift; }, 0.5));
  // Frozen and kinematic, the body no longer answers to forces and moves only as the lift's child.
  EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeAll);
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_FALSE(Shown("DrivingControls"));
  EXPECT_EQ(Cam()->height, 6);
  EXPECT_EQ(Cam()->distance, 12);
  EXPECT_FALSE(Obj("LiftIn")->GetComponent<BoxCollider>()->enabled());
  // The lift waits between 1.0 and 1.2 s after boarding before it moves.
  Seconds(1.0);
  EXPECT_FALSE(lift->GetComponent<Animator>()->enabled());
  Seconds(0.2);
  EXPECT_TRUE(lift->GetComponent<Animator>()->enabled());

  // The lift rises 10 m in 2 s and the vehicle rides on it, unaffected by gravity, into the exit.
  ASSERT_TRUE(RunUntil([] { return !Obj("LiftOut")->GetComponent<BoxCollider>()->enabled(); }, 2.5));
  EXPECT_GT(car->transform.position().y, 8);
  // The vehicle boarded at the lift's own height, so a local height still at 0 means it rose
  // exactly with the lift and neither sank nor slipped.
  EXPECT_NEAR(car->transform.localPosition.y, 0, 1e-3f);
  // Timed from the exit: the fade comes up between 0.3 and 0.5 s, and by then the vehicle has been
  // turned to 270 degrees while still held. By 1.2 s the body is free, the controls are back and
  // the fade is gone.
  Seconds(0.3);
  EXPECT_FALSE(Shown("Fade"));
  Seconds(0.2);
  EXPECT_TRUE(Shown("Fade"));
  EXPECT_LT(Quaternion::Angle(car->transform.rotation(), Quaternion::Euler(0, 270, 0)), 0.1f);
  EXPECT_TRUE(rb->isKinematic);
  Seconds(0.7);
  EXPECT_EQ(rb->constraints, RigidbodyConstraints::None);
  EXPECT_FALSE(rb->isKinematic);
  EXPECT_TRUE(Shown("DrivingControls"));
  EXPECT_FALSE(Shown("Fade"));
  EXPECT_EQ(Cam()->height, 4.5f) << "the usual chase view";
  EXPECT_FLOAT_EQ(Cam()->distance, 10);
  EXPECT_EQ(car->parent(), lift) << "released, but still on the carrier";
}

}  // namespace
}  // namespace zones_test
