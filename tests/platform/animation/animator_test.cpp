/*
 * Checks how a keyframed track moves its object: by sampling at given times, and by letting engine
 * frames play it. The tests share one track of known shape, so each expected position follows from
 * the elapsed time. Frames are fixed at 0.02 s, which makes 50 of them one pass over the track.
 */
#include "platform/animation/animator.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace {

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    Engine::Get().frameTime = 0.02;
  }
  void TearDown() override {
    Engine::Get().Reset();
    // The frame time belongs to the shared engine, so it is put back for later tests.
    Engine::Get().frameTime = 1.0 / 60.0;
  }
  // A one-second track 10 m along x with a quarter turn about y.
  static Animator* Track(bool loop = false) {
    GameObject* obj = GameObject::Create("Carrier");
    auto* a = obj->AddComponent<Animator>();
    a->keyframes = {{0, {0, 0, 0}, Quaternion::identity()}, {1, {10, 0, 0}, Quaternion::Euler(0, 90, 0)}};
    a->loop = loop;
    return a;
  }
  static float X(Animator* a) { return a->transform().localPosition.x; }
};

TEST_F(AnimatorTest, SamplesInterpolatePositionAndRotationAndClampToTheTrack) {
  Animator* a = Track();
  const struct {
    // Between the keys both parts grow evenly: at 0.25 s x is 2.5 and the yaw 22.5 degrees. Times
    // of -1 and 3 give the first and last key.
    float t, x, yaw;
  } cases[] = {{-1, 0, 0}, {0, 0, 0}, {0.25f, 2.5f, 22.5f}, {0.5f, 5, 45}, {1, 10, 90}, {3, 10, 90}};
  for (auto c : cases) {
    SCOPED_TRACE(c.t);
    AnimatorKeyframe k = a->Sample(c.t);
    EXPECT_NEAR(k.localPosition.x, c.x, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(k.localRotation, Quaternion::Euler(0, c.yaw, 0)), 0, 0.05f);
  }
}

TEST_F(AnimatorTest, PlaysOnlyWhileEnabledAndHoldsItsPoseMeanwhile) {
  Animator* a = Track();
  a->SetEnabled(false);
  Engine::Get().Step(10);
  EXPECT_EQ(X(a), 0);
  a->SetEnabled(true);
  Engine::Get().Step(25);  // half a second
  EXPECT_NEAR(X(a), 5, 0.25f);
  a->SetEnabled(false);
  float held = X(a);
  Engine::Get().Step(25);
  EXPECT_EQ(X(a), held);
  a->SetEnabled(true);
  // Playback resumes at about 0.5 s, and two more seconds run well past the end, so x rests
  // exactly on the last key.
  Engine::Get().Step(100);
  EXPECT_FLOAT_EQ(X(a), 10);
  EXPECT_TRUE(a->isFinished());
}

TEST_F(AnimatorTest, ALoopingTrackStartsOverAndNeverFinishes) {
  Animator* a = Track(/*loop=*/true);
  // 63 frames are 1.26 s, which wraps to 0.26 s and an x of about 2.6, inside the tolerance around
  // 2.5.
  Engine::Get().Step(50 + 13);  // one loop and about a quarter
  EXPECT_NEAR(X(a), 2.5f, 0.3f);
  EXPECT_FALSE(a->isFinished());
}

TEST_F(AnimatorTest, WithoutKeyframesItLeavesTheObjectAlone) {
  GameObject* obj = GameObject::Create("Bystander");
  obj->transform.localPosition = {1, 2, 3};
  auto* a = obj->AddComponent<Animator>();
  Engine::Get().Step(10);
  EXPECT_EQ(obj->transform.localPosition, Vector3(1, 2, 3));
  EXPECT_EQ(a->playbackTime, 0);
}

}  // namespace
