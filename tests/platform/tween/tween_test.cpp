/*
 * Checks ease curves as plain functions, then the tweens that move, scale, turn or feed values on
 * game objects while the engine steps frames. The curve tests call Easing directly and need no
 * engine; the others share one Engine instance and clock, which the fixture resets around each
 * test. A test sets an object's resting transform, starts tweens from a table of key and value
 * pairs, runs frames up to a chosen time and reads the transform back. Tests that put several
 * tween cases through one body reset the engine and set the frame length again before each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween.h"

namespace {

// Compares axis by axis, so a failure names the axis that is off. A tolerance of 0 demands exact
// equality, for values that must not have moved or must land precisely.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tol = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Angles read back in 0..360; the swings below cross 0.
float DeltaAngleForTest(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// RunUntil takes an absolute time: it advances by the target minus Time::unscaledTime, so
// RunUntil(0.19) and then RunUntil(0.45) advance 0.19 s and 0.26 s. Calls within a test must
// therefore give rising times. Because it counts unscaled time, it also gets past a stretch where
// the time scale is 0.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    // The times the tests run to are multiples of this length, so each falls on a frame boundary:
    // 0.19 s is 19 frames.
    engine.frameTime = 0.01;
  }
  // Some tests end with endless tweens still running or with callbacks that refer to locals of the
  // finished test body, so the reset comes before another frame is stepped.
  void TearDown() override { Engine::Get().Reset(); }

  // Runs frames until `seconds` of real time have passed since the test began.
  void RunUntil(double seconds) { engine.Advance(seconds - Time::unscaledTime); }

  Engine& engine = Engine::Get();
};

// --- ease curves -------------------------------------------------------------------------------

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number, so the curves from Linear to Spring must stay contiguous. Punch has
  // to lie outside that range, since it ends at 0 and would fail the check at 1.
  for (int e = static_cast<int>(EaseType::Linear); e <= static_cast<int>(EaseType::Spring); ++e) {
    auto ease = static_cast<EaseType>(e);
    SCOPED_TRACE(std::string(Easing::Name(ease)));
    EXPECT_NEAR(Easing::Evaluate(ease, 0), 0, 1e-5);
    EXPECT_NEAR(Easing::Evaluate(ease, 1), 1, 1e-5);
    EXPECT_EQ(Easing::Parse(Easing::Name(ease)), ease) << "names read back";
  }
  // A punch is an offset from rest rather than a progress from start to target, so both of its
  // ends are exactly 0.
  EXPECT_EQ(Easing::Evaluate(EaseType::Punch, 0), 0);
  EXPECT_EQ(Easing::Evaluate(EaseType::Punch, 1), 0);
  EXPECT_GT(Easing::Evaluate(EaseType::Punch, 0.05f), 0.3f) << "a punch kicks out first";
}

TEST(EasingTest, KnownPointsOfTheCurves) {
  struct Case { EaseType ease; float t; float expected; };
  // In and out curves mirror each other, so their values at 0.5 add up to 1: 0.25 and 0.75 for
  // quad, 0.234375 and 0.765625 for bounce. The in-out quad is 2 * 0.25 * 0.25 = 0.125 in its
  // first half and 1 - 0.125 = 0.875 at the mirrored point.
  const Case cases[] = {
      {EaseType::Linear, 0.3f, 0.3f},
      {EaseType::EaseInQuad, 0.5f, 0.25f},
      {EaseType::EaseOutQuad, 0.5f, 0.75f},
      {EaseType::EaseInOutQuad, 0.25f, 0.125f},
      {EaseType::EaseInOutQuad, 0.75f, 0.875f},
      {EaseType::EaseInCubic, 0.5f, 0.125f},
      {EaseType::EaseOutCubic, 0.5f, 0.875f},
      {EaseType::EaseInOutCubic, 0.25f, 0.0625f},
      {EaseType::EaseOutSine, 1.0f / 3, 0.5f},
      {EaseType::EaseInOutSine, 0.5f, 0.5f},
      {EaseType::EaseInBack, 0.5f, -0.0876975f},   // pulls back before it goes
      {EaseType::EaseOutBack, 0.5f, 1.0876975f},   // overshoots, then settles
      {EaseType::EaseInOutBack, 0.5f, 0.5f},
      {EaseType::EaseOutBounce, 1 / 2.75f, 1.0f},  // first touch of the floor
      {EaseType::EaseOutBounce, 0.5f, 0.765625f},
      {EaseType::EaseInBounce, 0.5f, 0.234375f},
      {EaseType::EaseInOutBounce, 0.5f, 0.5f},
      {EaseType::EaseInOutExpo, 0.5f, 0.5f},
      {EaseType::EaseOutExpo, 0.1f, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5) << Easing::Name(c.ease) << " at " << c.t;
}

TEST(EasingTest, NamesIgnoreLetterCase) {
  EXPECT_EQ(Easing::Parse("easeOutBack"), EaseType::EaseOutBack);
  EXPECT_EQ(Easing::Parse("easeinoutexpo"), EaseType::EaseInOutExpo);
  EXPECT_EQ(Easing::Parse("LINEAR"), EaseType::Linear);
  EXPECT_EQ(Easing::Parse("easeOutWobble"), std::nullopt);
}

// --- timing ----------------------------------------------------------------------------------

TEST_F(TweenTest, ScaleToReachesItsTargetAfterDelayPlusTime) {
  GameObject* obj = GameObject::Create("lcBg");
  obj->transform.localScale = {0.2f, 0.2f, 0.2f};
  // A counter rather than a flag, so that a second completion call would show.
  int completed = 0;
  Tween::ScaleTo(obj, {{"x", 1.0}, {"y", 1.0}, {"time", 0.5}, {"delay", 0.2}, {"easeType", "easeOutBack"},
                       {"oncomplete", [&] { ++completed; }}});

  RunUntil(0.19);
  // The delay of 0.2 s has one frame to go, so the scale is still the one set above.
  ExpectNear(obj->transform.localScale, {0.2f, 0.2f, 0.2f});
  RunUntil(0.45);
  // 0.25 s into a 0.5 s tween is halfway, where easeOutBack is already past its target at about
  // 1.088: 0.2 + 0.8 * 1.088 is roughly 1.07.
  EXPECT_GT(obj->transform.localScale.x, 0.5f);
  RunUntil(0.69);
  EXPECT_EQ(completed, 0);
  RunUntil(0.70);
  // The table names no z, so z keeps its 0.2 while x and y land on 1.
  ExpectNear(obj->transform.localScale, {1, 1, 0.2f}, 1e-5f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tween::Count(obj), 0);
  // Runs on past the end to show that completion is reported just once.
  RunUntil(1.0);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ZeroTimeTweenLandsOnTheNextFrame) {
  GameObject* obj = GameObject::Create("nxtbtns");
  obj->transform.localScale = {0, 0, 0};
  Tween::ScaleTo(obj, {{"x", 1}, {"time", 0}});
  // A single frame must be enough, and the value must be exact, as no later frame would correct
  // it.
  engine.Step(1);
  ExpectNear(obj->transform.localScale, {1, 0, 0}, 0);
}

// --- from tweens -------------------------------------------------------------------------------

TEST_F(TweenTest, FromTweensStartAtTheGivenValueAndReturnToTheObjectsOwn) {
  // A results-screen button: it drops in from below while it pops up from nothing.
  GameObject* page = GameObject::Create("page");
  page->transform.localPosition = {10, 50, 0};
  page->transform.localScale = {2, 2, 2};
  GameObject* button = GameObject::Create("shareBtn", page);
  button->transform.localPosition = {5, 20, 0};
  // The page's offset and its scale of 2 put the button at world (10 + 2 * 5, 50 + 2 * 20) = (20,
  // 90). Local and world values thus differ, and mixing them up would show.
  const Vector3 home = button->transform.position();

  // The y of -100 is a world height. With the delay, the move ends at 1.3 + 0.5 = 1.8 s, long
  // after the scale tween below is done at 0.2 s.
  Tween::MoveFrom(button, {{"y", -100}, {"time", 0.5}, {"easeType", "easeOutBack"}, {"delay", 1.3}});
  Tween::ScaleFrom(button, {{"x", 0}, {"y", 0}, {"time", 0.2}, {"easeType", "easeOutBounce"}});

  // No frame has run yet: the start value is applied by the call itself, so the button doesn't
  // flash at its resting place during the delay.
  EXPECT_NEAR(button->transform.position().y, -100, 1e-3) << "a from tween shows its start at once";
  EXPECT_NEAR(button->transform.position().x, home.x, 1e-3);
  ExpectNear(button->transform.localScale, {0, 0, 1});
  RunUntil(0.3);
  ExpectNear(button->transform.localScale, {1, 1, 1}, 1e-5f);
  EXPECT_NEAR(button->transform.position().y, -100, 1e-3) << "still waiting out its delay";
  RunUntil(1.8);
  ExpectNear(button->transform.position(), home);
  ExpectNear(button->transform.localPosition, {5, 20, 0});
}

TEST_F(TweenTest, RepeatedScaleFromStillEndsAtTheOriginalScale) {
  // The menu's entrance can be played again while the first one is still on its way.
  GameObject* title = GameObject::Create("title");
  Tween::ScaleFrom(title, {{"x", 0}, {"y", 0}, {"time", 0.5}, {"delay", 0.5}});
  RunUntil(0.2);
  // The first tween is still in its delay here and holds x and y at 0. Taking the current scale as
  // the one to return to would leave the title at 0 for good, so the second tween has to end at
  // the original 1.
  Tween::ScaleFrom(title, {{"x", 0}, {"y", 0}, {"time", 0.5}, {"delay", 0.5}});
  RunUntil(2.0);
  ExpectNear(title->transform.localScale, {1, 1, 1}, 1e-5f);
}

TEST_F(TweenTest, RotateFromTurnsBackToTheOwnRotation) {
  GameObject* obj = GameObject::Create("arrow");
  obj->transform.localRotation = Quaternion::Euler(0, 30, 0);
  Tween::RotateFrom(obj, {{"y", 90}, {"time", 1}, {"easeType", "linear"}});
  EXPECT_NEAR(obj->transform.eulerAngles().y, 90, 1e-2);
  RunUntil(0.5);
  // Halfway on a linear curve from 90 back to 30 is 60.
  EXPECT_NEAR(obj->transform.eulerAngles().y, 60, 1e-2);
  RunUntil(1.0);
  EXPECT_NEAR(obj->transform.eulerAngles().y, 30, 1e-2);
}

// --- loops ---------------------------------------------------------------------------------------

TEST_F(TweenTest, LoopTypesReplayOrSwingBack) {
  struct Case { const char* loopType; double delay; std::vector<std::pair<double, float>> samples; };
  // With a delay of 0.5 s and a time of 1 s a leg takes 1.5 s: out from 0.5 to 1.5, a rest at 10
  // until 2.0, back until 3.0, then a rest at 0 until 3.5. The plain loop isn't sampled at whole
  // seconds, where it jumps from 10 to 0.
  const Case cases[] = {
      {"none", 0, {{0.5, 5}, {1.0, 10}, {1.5, 10}, {3.0, 10}}},
      {"loop", 0, {{0.5, 5}, {1.25, 2.5f}, {1.75, 7.5f}, {2.5, 5}}},
      {"pingPong", 0, {{0.5, 5}, {1.0, 10}, {1.25, 7.5f}, {2.0, 0}, {2.5, 5}}},
      // the delay comes again before every leg
      {"pingpong", 0.5, {{0.5, 0}, {1.0, 5}, {1.5, 10}, {2.0, 10}, {2.5, 5}, {3.0, 0}, {3.5, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.loopType) + " delay " + std::to_string(c.delay));
    // The samples count from the start of the case, so the clock and the tweens of the case before
    // must be gone.
    engine.Reset();
    engine.frameTime = 0.01;
    GameObject* obj = GameObject::Create("mover");
    // Keys are spelled in lower case here and in mixed case elsewhere, and the loop type comes as
    // both pingPong and pingpong; letter case must not matter for either.
    Tween::MoveTo(obj, {{"x", 10}, {"time", 1}, {"delay", c.delay}, {"easetype", "linear"}, {"looptype", c.loopType}});
    for (auto [at, x] : c.samples) {
      RunUntil(at);
      EXPECT_NEAR(obj->transform.localPosition.x, x, 1e-3) << "at " << at << " s";
    }
    // A tween played once is removed when it ends, while a looping one stays counted until
    // something stops it.
    EXPECT_EQ(Tween::Count(obj), std::string(c.loopType) == "none" ? 0 : 1);
  }
}

TEST_F(TweenTest, PendulumSwingsBetweenItsTwoAnglesForever) {
  GameObject* pivot = GameObject::Create("pivot");
  pivot->transform.localRotation = Quaternion::Euler(0, 0, -20);
  Tween::RotateTo(pivot, {{"z", 20}, {"easeType", "easeInOutSine"}, {"loopType", "pingPong"}, {"time", 1},
                          {"islocal", true}});
  // An angle of -20 reads back as 340, which becomes -20 again here so that both sides of the
  // swing can be compared.
  auto signedZ = [&] { return DeltaAngleForTest(pivot->transform.localEulerAngles().z); };
  for (int leg = 1; leg <= 4; ++leg) {
    // easeInOutSine is 0.5 at half time, so the middle of a leg is -20 + 40 * 0.5 = 0 in both
    // directions.
    RunUntil(leg - 0.5);
    EXPECT_NEAR(signedZ(), 0, 1e-2) << "midway through leg " << leg;
    RunUntil(leg);
    // Odd legs swing out to 20 and even legs return to -20.
    EXPECT_NEAR(signedZ(), leg % 2 ? 20 : -20, 1e-2) << "end of leg " << leg;
  }
}

// --- spaces ---------------------------------------------------------------------------------------

TEST_F(TweenTest, MoveToOnAChildIsInWorldSpaceUnlessLocal) {
  struct Case { bool isLocal; Vector3 world; Vector3 local; };
  // The parent stands at x 100. A world target of 10 therefore needs a local x of 10 - 100 = -90,
  // while a local target of 10 ends at world 110. The y of 3 isn't in the table and stays.
  const Case cases[] = {
      {false, {10, 3, 0}, {-90, 3, 0}},
      {true, {110, 3, 0}, {10, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.isLocal ? "local" : "world");
    engine.Reset();
    engine.frameTime = 0.01;
    GameObject* vehicle = GameObject::Create("vehicle");
    vehicle->transform.localPosition = {100, 0, 0};
    GameObject* body = GameObject::Create("body", vehicle);
    body->transform.localPosition = {0, 3, 0};
    Tween::MoveTo(body, {{"x", 10}, {"time", 1}, {"islocal", c.isLocal}});
    RunUntil(1.0);
    ExpectNear(body->transform.position(), c.world);
    ExpectNear(body->transform.localPosition, c.local);
  }
}

TEST_F(TweenTest, MoveByAndRotateByAreRelativeToTheObject) {
  GameObject* obj = GameObject::Create("car");
  obj->transform.localPosition = {1, 0, 1};
  obj->transform.localRotation = Quaternion::Euler(0, 90, 0);  // facing +x
  // Facing +x turns the 5 along the object's z into 5 along world x, so it ends at 1 + 5 = 6. The
  // rotation below runs at the same time; the direction has to be the one at the start, or the
  // path would bend.
  Tween::MoveBy(obj, {{"amount", Vector3(0, 0, 5)}, {"time", 1}});  // forward, along its own axes
  // The time is an unsigned integer and the curve an enum value here, which the table must take as
  // well as doubles and names.
  Tween::RotateBy(obj, {{"y", 90}, {"time", 1u}, {"easetype", EaseType::Linear}});
  RunUntil(1.0);
  ExpectNear(obj->transform.localPosition, {6, 0, 1});
  EXPECT_NEAR(obj->transform.eulerAngles().y, 180, 1e-2);
}

// --- punches -------------------------------------------------------------------------------------

TEST_F(TweenTest, PunchesKickOutAndComeBackToRest) {
  using Launch = Tween* (*)(TweenTarget, const TweenArgs&);
  // The three calls share one signature, so a single body can check them through a function
  // pointer.
  const std::pair<const char*, Launch> ops[] = {
      {"PunchScale", &Tween::PunchScale}, {"PunchPosition", &Tween::PunchPosition}, {"PunchRotation", &Tween::PunchRotation}};
  for (auto [name, launch] : ops) {
    SCOPED_TRACE(name);
    engine.Reset();
    engine.frameTime = 0.01;
    GameObject* button = GameObject::Create("startgame");
    button->transform.localPosition = {3, 4, 0};
    button->transform.localScale = {1.5f, 1.5f, 1};
    button->transform.localRotation = Quaternion::Euler(0, 0, 10);
    // A copy of the resting transform, whereas the reference taken further down follows the live
    // one.
    const Transform rest = button->transform;
    launch(button, {{"x", 0.35}, {"y", 0.35}, {"time", 0.5}});
    RunUntil(0.05);
    const Transform& now = button->transform;
    // Each kind of punch changes a different part of the transform, so a shift in one of the three
    // is enough.
    bool moved = Vector3::Distance(now.localScale, rest.localScale) > 0.05f ||
                 Vector3::Distance(now.localPosition, rest.localPosition) > 0.05f ||
                 Quaternion::Angle(now.localRotation, rest.localRotation) > 0.05f;
    EXPECT_TRUE(moved);
    RunUntil(0.5);
    ExpectNear(now.localScale, rest.localScale, 1e-5f);
    ExpectNear(now.localPosition, rest.localPosition, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(now.localRotation, rest.localRotation), 0, 1e-2);
    EXPECT_EQ(Tween::Count(button), 0);
  }
}

TEST_F(TweenTest, LoopingPunchPulsesAfterEveryDelay) {
  // The menu's play button: a punch every 3.5 s (1.5 s rest, 2 s punch), for as long as it shows.
  GameObject* button = GameObject::Create("startgame");
  Tween::PunchScale(button, {{"x", 0.35}, {"y", 0.35}, {"looptype", "loop"}, {"delay", 1.5}, {"time", 2}});
  for (int pulse = 0; pulse < 3; ++pulse) {
    double begin = pulse * 3.5;
    RunUntil(begin + 1.4);
    // From the second round on this also shows that the earlier punches left no drift in the
    // scale.
    ExpectNear(button->transform.localScale, {1, 1, 1}, 1e-5f);
    RunUntil(begin + 1.6);
    // 0.1 s into a 2 s punch is t = 0.05, where the punch curve is above 0.3, so x exceeds 1 +
    // 0.35 * 0.3 = 1.105.
    EXPECT_GT(button->transform.localScale.x, 1.1f) << "pulse " << pulse;
    EXPECT_EQ(button->transform.localScale.z, 1);
  }
}

// --- overlapping tweens --------------------------------------------------------------------------

TEST_F(TweenTest, ALaterTweenOfTheSameKindTakesOverWhenItStarts) {
  // The menu camera: a second, delayed move replaces the first one from where it got to.
  GameObject* cam = GameObject::Create("cam");
  Tween::MoveTo(cam, {{"x", 740}, {"y", 875}, {"time", 12}, {"easetype", "linear"}});
  Tween::MoveTo(cam, {{"x", 720}, {"y", 900}, {"time", 12}, {"delay", 5}, {"easetype", "linear"}});
  Tween::ScaleTo(cam, {{"x", 2}, {"time", 20}});  // another kind runs alongside
  RunUntil(4.99);
  // The second move already counts while it waits out its delay.
  EXPECT_EQ(Tween::Count(cam), 3);
  RunUntil(5.02);
  // Once the second move starts, the first is removed; the scale tween of another kind stays.
  EXPECT_EQ(Tween::Count(cam), 2);
  const Vector3 handOver = cam->transform.position();
  // The first move covers about 62 units a second, so 5 s bring it to about 308. The tolerance of
  // 2 leaves room for the frames around the hand-over.
  EXPECT_NEAR(handOver.x, 740 * 5 / 12.0f, 2);
  RunUntil(11);
  // At 11 s the second move is 6 s into its 12, so it has covered half the way from the hand-over
  // point.
  EXPECT_NEAR(cam->transform.position().x, handOver.x + (720 - handOver.x) * 6 / 12, 0.5);
  RunUntil(17);
  ExpectNear(cam->transform.position(), {720, 900, 0});
}

TEST_F(TweenTest, RepeatingAnIdenticalTweenDoesNotRestartIt) {
  GameObject* obj = GameObject::Create("badge");
  const TweenArgs grow = {{"x", 2}, {"time", 1}, {"easetype", "linear"}};
  Tween::ScaleTo(obj, grow);
  RunUntil(0.5);
  Tween::ScaleTo(obj, grow);
  RunUntil(1.0);
  // The scale was 1.5 when the second call came. A restart from there would be at only 1.75 now,
  // with its tween still counted.
  EXPECT_NEAR(obj->transform.localScale.x, 2, 1e-5);
  EXPECT_EQ(Tween::Count(obj), 0);
}

// --- stopping and lifetime -----------------------------------------------------------------------

TEST_F(TweenTest, StopLeavesTheObjectWhereItIsWithoutCompletion) {
  GameObject* obj = GameObject::Create("panel");
  bool completed = false;
  Tween::ScaleTo(obj, {{"x", 3}, {"time", 1}, {"easetype", "linear"}, {"oncomplete", [&] { completed = true; }}});
  Tween::PunchPosition(obj, {{"y", 2}, {"time", 5}});
  RunUntil(0.5);
  Tween::Stop(obj);
  EXPECT_EQ(Tween::Count(obj), 0);
  // Runs past the tween's own end at 1 s, so a tween that was merely paused or still due to
  // complete would be noticed.
  RunUntil(2);
  EXPECT_NEAR(obj->transform.localScale.x, 2, 1e-3);
  ExpectNear(obj->transform.localPosition, {0, 0, 0}, 1e-6f);  // a stopped punch goes back to rest
  EXPECT_FALSE(completed);
}

TEST_F(TweenTest, DestroyingTheTargetEndsItsTweens) {
  GameObject* page = GameObject::Create("page");
  GameObject* title = GameObject::Create("title", page);
  int updates = 0;
  bool completed = false;
  // The tween sits on the child while the parent is destroyed. The Ref reads as empty once the
  // tween is gone, which a plain pointer couldn't tell.
  Ref<Tween> move = Tween::MoveTo(title, {{"y", 5}, {"time", 1}, {"oncomplete", [&] { completed = true; }}});
  Tween::ValueTo(page, 0.0f, 1.0f, {{"time", 1}}, [&](float) { ++updates; });
  RunUntil(0.3);
  // Makes sure the callback did run before the destroy; otherwise the equal counts at the end
  // would prove nothing.
  ASSERT_GT(updates, 0);
  GameObject::Destroy(page);
  engine.Step(1);
  // Taken one frame after the destroy call, so an update within that frame isn't held against the
  // tween.
  int updatesAtDestroy = updates;
  RunUntil(2);
  EXPECT_FALSE(move);
  EXPECT_FALSE(completed);
  EXPECT_EQ(updates, updatesAtDestroy);
}

TEST_F(TweenTest, PausedClockHoldsTweensUnlessTheyIgnoreTheTimeScale) {
  GameObject* world = GameObject::Create("hazard");
  GameObject* pausePage = GameObject::Create("pausePage");
  Time::timeScale = 0;
  Tween::MoveTo(world, {{"x", 4}, {"time", 0.5}});
  // Needs 0.1 + 0.5 = 0.6 s of real time, so it is done before the check at 1 s although the
  // scaled clock stands still.
  Tween::ScaleFrom(pausePage, {{"x", 0}, {"y", 0}, {"time", 0.5}, {"delay", 0.1}, {"ignoretimescale", true}});
  RunUntil(1);
  ExpectNear(world->transform.localPosition, {0, 0, 0}, 0);
  ExpectNear(pausePage->transform.localScale, {1, 1, 1}, 1e-5f);
  Time::timeScale = 1;
  // The held move still has its full 0.5 s ahead of it, as none of the paused second counted.
  RunUntil(1.5);
  ExpectNear(world->transform.localPosition, {4, 0, 0}, 1e-5f);
}

// --- values and bad input ------------------------------------------------------------------------

TEST_F(TweenTest, ValueToHandsEveryStepToTheCallback) {
  GameObject* image = GameObject::Create("title");
  // Starts outside the 0 to 1 range so that a callback that was never called can't pass for a
  // value.
  float opacity = -1;
  Color color;
  Tween::ValueTo(image, 0.0f, 1.0f, {{"time", 1}, {"easetype", "linear"}}, [&](float a) { opacity = a; });
  // Runs beside the float tween on the same object: these two value tweens don't replace each
  // other as two moves would.
  Tween::ValueTo(image, Color::black(), Color::white(), {{"time", 1}, {"easetype", "linear"}},
                 [&](const Color& c) { color = c; });
  RunUntil(0.5);
  EXPECT_NEAR(opacity, 0.5f, 1e-3);
  EXPECT_NEAR(color.g, 0.5f, 1e-3);
  RunUntil(1.0);
  // The last call hands over the exact end value, so the comparison needs no tolerance.
  EXPECT_EQ(opacity, 1.0f);
  EXPECT_EQ(color, Color::white());
}

TEST_F(TweenTest, BadTablesAreLoggedAndFallBackToDefaults) {
  EXPECT_EQ(Tween::ScaleTo(nullptr, {{"x", 1}}), nullptr);
  EXPECT_TRUE(Log::Contains("Tween.ScaleTo: no target object"));

  GameObject* obj = GameObject::Create("btn");
  // Marks where the log stands now, so the checks below can leave out earlier entries.
  std::size_t since = Log::Count();
  // Each bad entry is reported on its own and none stops the tween; the valid x still takes
  // effect.
  Tween* t = Tween::MoveTo(obj, {{"x", 1}, {"easeType", "easeOutWobble"}, {"looptype", "sometimes"},
                                 {"time", "slow"}, {"speed", 3}});
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(Log::Contains("unknown ease type \"easeOutWobble\"", since));
  EXPECT_TRUE(Log::Contains("unknown loop type \"sometimes\"", since));
  EXPECT_TRUE(Log::Contains("\"time\" needs a number", since));
  EXPECT_TRUE(Log::Contains("unknown key \"speed\"", since));
  RunUntil(1.0);  // the default time of 1 s, played once
  EXPECT_NEAR(obj->transform.localPosition.x, 1, 1e-5);
  EXPECT_EQ(Tween::Count(obj), 0);
}

}  // namespace
