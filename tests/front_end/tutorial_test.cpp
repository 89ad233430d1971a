// The tutorial scene: its hints, the goal, and the autopilot playing it through.
#include <string>

#include "front_end/tutorial_manager.h"
#include "front_end_fixture.h"
#include "platform/mesh/world_theme.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/ui/text.h"
#include "platform/physics/physics.h"
#include "run/autopilot.h"
#include "run/enter_start_stunts.h"
#include "scenes/tutorial_scene.h"

namespace front_end_test {
namespace {

// Plays the tutorial scene on the engine's own clock and checks what the player would see. Each
// test opens the scene first, then either presses the buttons and advances time by hand, or
// switches the autopilot on and lets it drive. Results are read from the visible objects, the
// IsTutorialDone preference, the analytics events and TutorialManager::inst. The singletons belong
// to the opened scene, so they are checked before use.
class TutorialTest : public FrontEndFixture {
 protected:
  void TearDown() override {
    FrontEndFixture::TearDown();
    // These are statics that outlive a scene: a stunt start or changed gravity left here would
    // carry over into the next test of the same process.
    EnterStartStunts::startedstunts = false;
    Physics::gravity = Physics::defaultGravity();
  }
};

TEST_F(TutorialTest, TheHintsFollowOneAnotherFromTheWelcome) {
  Open("Tutorial", BuildTutorialScene);
  // The default of -1 tells a stored 0 from a missing key, so opening the scene must have written
  // the 0 itself.
  EXPECT_EQ(Prefs::GetInt("IsTutorialDone", -1), 0);
  Engine::Get().Advance(0.6);
  EXPECT_TRUE(Visible("WelcomePopUp"));
  Press("WelcomeOkBtn");
  EXPECT_FALSE(Visible("WelcomePopUp"));
  Engine::Get().Advance(0.45);
  EXPECT_TRUE(Visible("SwipeHint"));
  Press("SwipeOkBtn");
  Engine::Get().Advance(0.85);
  EXPECT_TRUE(Visible("JoystickHint"));
  Press("JoystickOkBtn");
  EXPECT_FALSE(Visible("JoystickHint"));
}

// The tutorial's slope stands in the campaign's world: the meadow's road, grass and trees.
TEST_F(TutorialTest, TheSlopeHasTheWorldsLook) {
  Open("Tutorial", BuildTutorialScene);
  GameObject* slope = Obj("TutorialRamp");
  ASSERT_NE(slope, nullptr);
  auto* look = slope->GetComponent<WorldTheme>();
  ASSERT_NE(look, nullptr) << "a themed world, not a bare plane";
  EXPECT_EQ(look->props, "trees");
  const Color grass{0.38f, 0.58f, 0.26f, 1};
  // The tolerance absorbs float rounding: a green of 0.5805 passes, 0.582 does not.
  EXPECT_NEAR(look->ground.g, grass.g, 1e-3f);
  EXPECT_NEAR(look->ground.r, grass.r, 1e-3f);
}

// The walking hint names the keys, or the pad's stick once a pad is plugged in.
TEST_F(TutorialTest, TheWalkingHintNamesTheControlsOfTheDeviceInUse) {
  struct Case {
    bool pad;
    std::string walk;
  } cases[] = {
      {false, "Walk up to a parked vehicle with the arrow keys or WASD."},
      {true, "Walk up to a parked vehicle with the left stick."},
  };
  for (const Case& c : cases) {
    // The reset comes before each opening, and the pad is plugged in before the scene is built, so
    // each case starts with its own device.
    Input::Reset();
    if (c.pad) Input::SetPadConnected(true);
    Open("Tutorial", BuildTutorialScene);
    Engine::Get().Advance(0.6);
    Press("WelcomeOkBtn");
    Engine::Get().Advance(0.45);
    ASSERT_TRUE(Visible("SwipeHint"));
    ASSERT_TRUE(TutorialManager::inst && TutorialManager::inst->walkText);
    EXPECT_EQ(TutorialManager::inst->walkText->text, c.walk);
    // Called directly, so the driving text can be read without walking to a vehicle first.
    TutorialManager::inst->MakecontrolsFalse();
    EXPECT_EQ(TutorialManager::inst->controlsText->text,
              c.pad ? "RT accelerates, the left stick steers, LT brakes" : "UP / W accelerates, LEFT and RIGHT steer, SPACE brakes");
  }
  Input::Reset();
}

TEST_F(TutorialTest, TheAutopilotDrivesToTheGoalWhichRecordsTheTutorialAndLeadsToTheRamps) {
  Open("Tutorial", BuildTutorialScene);
  ASSERT_TRUE(Autopilot::inst);
  Autopilot::inst->SetOn(true);
  // At most 60 steps of 0.5, or 30 seconds of game time, ending early once the goal is recorded. A
  // run that times out fails the check below instead of hanging.
  for (int k = 0; k < 60 && Prefs::GetInt("IsTutorialDone") != 1; ++k) Engine::Get().Advance(0.5);
  EXPECT_EQ(Prefs::GetInt("IsTutorialDone"), 1);
  EXPECT_TRUE(Visible("AwesomePage"));
  EXPECT_FALSE(Visible("MobileControls"));
  bool progressed = false;
  // The event may stand anywhere among the others, so one match is enough.
  for (const Value& e : AnalyticsEvents::Since(0))
    progressed |= e["kind"].AsString() == "progression" && e["id"].AsString() == "TutorialCompleted";
  EXPECT_TRUE(progressed);
  Press("TutorialDone");
  EXPECT_EQ(SceneAfterFrames(), "SelectRamp");
}

// The run-out's kicker is the first flight: the air hint comes up once the vehicle leaves the
// ground, naming the air controls, stays up over the landing and gives way to the goal's page.
TEST_F(TutorialTest, TheKickerIsAFirstJumpWhereTheAirHintNamesTheAirControls) {
  Open("Tutorial", BuildTutorialScene);
  ASSERT_TRUE(Autopilot::inst && TutorialManager::inst);
  EXPECT_FALSE(Visible("AirHint"));
  Autopilot::inst->SetOn(true);
  double shownAt = -1, hiddenAt = -1;
  // Single frames, because the times below are held to within 0.05 seconds, which half-second
  // steps could not resolve. The limit is 2400 frames.
  for (int frame = 0; frame < 60 * 40 && Prefs::GetInt("IsTutorialDone") != 1; ++frame) {
    Engine::Get().Step(1);
    // A value of -1 means not seen yet, so only the first showing and the first hiding count. Both
    // are read after the step, so a hint hidden in the very frame that records the goal is still
    // caught.
    if (shownAt < 0 && Visible("AirHint")) shownAt = Time::time;
    if (shownAt >= 0 && hiddenAt < 0 && !Visible("AirHint")) hiddenAt = Time::time;
  }
  ASSERT_GE(shownAt, 0) << "the vehicle never flew, or no hint came up";
  EXPECT_TRUE(Visible("AwesomePage"));
  EXPECT_FALSE(Visible("AirHint")) << "the goal's page takes the hint's place";
  EXPECT_TRUE(TutorialManager::inst->airHintShown);
  Text* text = TutorialManager::inst->airText.get();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "In the air UP / DOWN tip the nose, LEFT / RIGHT roll: land on all four wheels!");
  // This also fails if the hint was never seen to hide: shown at 9, with hiddenAt still -1, gives
  // -10.
  EXPECT_GT(hiddenAt - shownAt, 0.5) << "the hint stays up over the flight";
  EXPECT_LE(hiddenAt - shownAt, TutorialManager::kAirHintSeconds + 0.05);
  EXPECT_EQ(Prefs::GetInt("IsTutorialDone"), 1) << "the jump still leads into the goal";
}

}  // namespace
}  // namespace front_end_test
