// The walk cycle: its phase follows the distance walked (one cycle per stride), the limbs swing
// in opposition, and standing still settles into the idle pose.
#include "platform/character/walk_cycle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/mesh/person_model.h"

TEST(WalkCycleTest, PhaseFollowsTheDistanceWalkedAtAnySpeed) {
  Engine::Get().Reset();
  auto* walk = GameObject::Create("Walker")->AddComponent<WalkCycle>();
  // With 1.4 m per cycle, 1.75 m is 1.25 cycles and leaves a phase of 0.25, while 2.1 m is 1.5
  // cycles and leaves 0.5.
  walk->strideLength = 1.4f;
  struct Case {
    float speed, seconds, phase;
  };
  // 1.75 m at 3.5 m/s and the same distance slowly (1.25 strides either way), then 1.5 strides.
  for (Case c : {Case{3.5f, 0.5f, 0.25f}, Case{0.875f, 2.0f, 0.25f}, Case{2.1f, 1.0f, 0.5f}}) {
    float start = walk->phase();
    for (int i = 0; i < int(c.seconds * 50); ++i) walk->Advance(c.speed * 0.02f, 0.02f);
    float moved = walk->phase() - start;
    // The phase wraps at 1. The third case starts near 0.5 and ends near 0, so its difference of
    // about -0.5 becomes 0.5.
    if (moved < 0) moved += 1;
    EXPECT_NEAR(moved, c.phase, 1e-3f) << c.speed;
  }
  EXPECT_NEAR(walk->swing(), 0.7f, 0.01f) << "the swing follows the pace: 2.1 m/s is 70 % of the full swing";
  Engine::Get().Reset();
}

TEST(WalkCycleTest, LimbsSwingInOppositionAndStandingStillIsTheIdlePose) {
  // A quarter of the way through the cycle the swing is at its peak, so the legs stand at the full
  // 30 degrees to either side.
  WalkPose quarter = WalkCycle::Pose(0.25f, 1, 30, 0);
  EXPECT_NEAR(quarter.leftLeg, 30, 1e-3f);
  EXPECT_NEAR(quarter.rightLeg, -30, 1e-3f);
  EXPECT_LT(quarter.leftArm, 0) << "the left arm swings back as the left leg steps forward";
  EXPECT_GT(quarter.rightArm, 0);
  WalkPose half = WalkCycle::Pose(0.5f, 1, 30, 0);
  EXPECT_NEAR(half.leftLeg, 0, 1e-3f) << "legs pass each other twice a stride";
  WalkPose idle = WalkCycle::Pose(0.25f, 0, 30, 1.3f);
  EXPECT_FLOAT_EQ(idle.leftLeg, 0);
  EXPECT_FLOAT_EQ(idle.rightArm, 0);
  EXPECT_LT(std::fabs(idle.bob), 0.01f) << "only a breath";

  Engine::Get().Reset();
  auto* walk = GameObject::Create("Walker")->AddComponent<WalkCycle>();
  // One second at 3 m/s covers 3 m and stops partway through a stride, so the zeros expected below
  // come from the standing second that follows.
  for (int i = 0; i < 50; ++i) walk->Advance(0.06f, 0.02f);
  for (int i = 0; i < 50; ++i) walk->Advance(0, 0.02f);
  EXPECT_FLOAT_EQ(walk->swing(), 0) << "stopped, the swing eases out";
  EXPECT_FLOAT_EQ(walk->phase(), 0) << "and the feet come together";
  Engine::Get().Reset();
}

TEST(WalkCycleTest, ADressedPersonSwingsItsLegsAsItMoves) {
  Log::SetEcho(false);
  Engine::Get().Reset();
  GameObject* person = GameObject::Create("Person");
  WalkCycle* walk = PersonModel::Dress(*person, PersonModel::OutfitOf(3));
  // Fatal when a limb is missing, since the legs are dereferenced below.
  ASSERT_TRUE(walk->leftLeg && walk->rightLeg && walk->leftArm && walk->rightArm);
  Engine::Get().frameTime = 0.02;
  for (int i = 0; i < 7; ++i) {  // 0.42 m: under a third of a stride, the legs well apart
    // Nothing here calls Advance: the component has to work out the distance from how far its
    // object moved since the last frame.
    person->transform.SetPosition(person->transform.position() + Vector3{0, 0, 0.06f});
    Engine::Get().Step(1);
  }
  // Turning a downward vector by the leg's rotation shows where the foot points; z is the walking
  // direction.
  Vector3 foot = walk->leftLeg->transform.localRotation * Vector3::down();
  Vector3 other = walk->rightLeg->transform.localRotation * Vector3::down();
  EXPECT_GT(std::fabs(foot.z - other.z), 0.1f) << "one foot ahead of the other";
  Engine::Get().Reset();
}
