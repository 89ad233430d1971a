// The timed pickup challenge (zone, countdown, payouts) and the challenge ramp.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/sdk/game_analytics/analytics_events.h"
#include "platform/storage/prefs.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "results/challenge_car_controls.h"
#include "results/challenge_mode_controller.h"
#include "results/challenge_mode_lc_controller.h"
#include "results/new_challenge_mode_controller.h"
#include "results/timer.h"
#include "run/collectings.h"
#include "services/ads/reward_screens.h"

namespace {

class ChallengeTest : public ::testing::Test {
 protected:
  // The engine, the store and the event list outlive a test, so each is emptied here; a leftover
  // event would break the exact lists compared through Events(). With a frame of 0.02 s one second
  // is fifty frames.
  void SetUp() override {
    Engine::Get().Reset();
    Prefs::DeleteAll();
    Log::SetEcho(false);
    AnalyticsEvents::Clear();
    Engine::Get().frameTime = 0.02;
  }
  void TearDown() override {
    Engine::Get().Reset();
    Prefs::DeleteAll();
    Engine::Get().frameTime = 1.0 / 60.0;
  }
  static GameObject* Hidden(const std::string& name) {
    GameObject* g = GameObject::Create(name);
    g->SetActive(false);
    return g;
  }
  // An unset or destroyed reference counts as not shown.
  static bool Shown(const Ref<GameObject>& g) { return g && g->activeSelf(); }
  static std::vector<std::string> Events() {
    std::vector<std::string> ids;
    for (auto& e : AnalyticsEvents::Since(0)) ids.push_back(e["id"].AsString());
    return ids;
  }

  // A countdown on its own screen, with its label, time-out screen and controls.
  Timer* MakeTimer(bool active = true) {
    GameObject* screen = GameObject::Create("ChallengeHud");
    auto* t = screen->AddComponent<Timer>();
    t->text = GameObject::Create("TimerText", screen)->AddComponent<Text>();
    t->failedObj = Hidden("TimeUp");
    t->controls = GameObject::Create("Controls");
    t->ischallenge1 = true;
    // Switched off after wiring when active is false, so that no frame steps the timer before
    // Begin; an unstarted timer takes its zero time left for a time-out.
    screen->SetActive(active);
    return t;
  }
  // The screen opens and the countdown starts at once, as "PlayChallenge" does it.
  static Timer* Begin(Timer* t, float from) {
    t->gameObject->SetActive(true);
    t->startTimer(from);
    return t;
  }

  // A timed zone of variant 1 with every scene object it shows or hides.
  ChallengeModeController* MakeZone(int target = 3) {
    // What belongs to the run starts active and what the challenge opens starts hidden, so a test
    // can see both directions of the switch. The effect and the challenge controls start active
    // because tests watch them being hidden.
    GameObject* zone = GameObject::Create("ChallengeZone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    auto* c = zone->AddComponent<ChallengeModeController>();
    c->ischallenge1 = true;
    c->target = target;
    c->gamePlay = GameObject::Create("GamePlayRoot");
    c->challengeMode = Hidden("ChallengeMode");
    c->challengeModeTheme = Hidden("Theme");
    c->tempcam = Hidden("TempCam");
    c->challengeEffect = GameObject::Create("Effect");
    c->challengecontrols = GameObject::Create("ChallengeControls");
    c->uiObjForChallenge = Hidden("Invite");
    c->uiObjForGamePlay = Hidden("Hud");
    c->uiObjForComplete = Hidden("Complete");
    c->uiObjForFail = Hidden("Fail");
    c->targettrext = GameObject::Create("Counter")->AddComponent<Text>();
    return c;
  }

  // The driven vehicle under the vehicle camera, as the drive start leaves it.
  GameObject* MakeDrivenCar() {
    // The tag, the collider and a camera rig that targets the controller belong together: the zone
    // ignores a collider that has just the tag while no driven vehicle exists.
    GameObject* car = GameObject::Create("Car");
    car->tag = "Player";
    car->AddComponent<Rigidbody>();
    car->AddComponent<BoxCollider>();
    auto* controller = car->AddComponent<VehicleController>();
    GameObject::Create("CarCameraRig")->AddComponent<VehicleCamera>()->SetTarget(controller);
    return car;
  }
};

TEST_F(ChallengeTest, TheDisplayShowsWholeMinutesAndSecondsNeverSixty) {
  Timer* t = Begin(MakeTimer(false), 1);
  Engine::Get().Step(1);
  const struct {
    float left;
    const char* shown;
  } cases[] = {{61.0f, "1:01"}, {59.7f, "0:59"}, {125.4f, "2:05"}, {9.6f, "0:10"}, {0.4f, "0:00"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.left);
    t->startTimer(c.left + float(Time::deltaTime));  // its first step takes one frame off at once
    EXPECT_NEAR(t->timeLeft, c.left, 1e-4f);
    EXPECT_EQ(Timer::Format(t->minutes, t->seconds), c.shown);
  }
  // The label follows every fifth of a second.
  t->startTimer(61.1f);
  // A quarter second is longer than the label's period, so a refresh falls inside it. From 61.1 it
  // sees about 60.9, shown as 1:01; from 59.8 it sees about 59.6, held at 0:59.
  Engine::Get().Advance(0.25);
  EXPECT_EQ(t->text->text, "1:01");
  t->startTimer(59.8f);
  Engine::Get().Advance(0.25);
  EXPECT_EQ(t->text->text, "0:59");
  t->startTimer(0.5f);
  Engine::Get().Advance(1.0);
  EXPECT_TRUE(t->stop);
  EXPECT_EQ(t->minutes, 0);
  EXPECT_EQ(t->seconds, 0);
  EXPECT_EQ(t->text->text, "0:00");
}

// The delay runs from zero, not from the start. The countdown ends about 1 s in, so the report is
// due at 2.75 s: the check at 1.01 + 1.68 = 2.69 s comes before it, the one at 2.79 s after it.
TEST_F(ChallengeTest, TimeOutScreenOpensOneAndThreeQuarterSecondsAfterZero) {
  Prefs::SetInt("ischallengedone", 0);
  Timer* t = Begin(MakeTimer(false), 1.0f);
  Engine::Get().Advance(1.01);  // time is up now
  EXPECT_LE(t->timeLeft, 0);
  Engine::Get().Advance(1.68);
  EXPECT_FALSE(Shown(t->failedObj));
  EXPECT_TRUE(Shown(t->controls));
  Engine::Get().Advance(0.1);
  EXPECT_TRUE(Shown(t->failedObj));
  EXPECT_FALSE(Shown(t->controls));
}

// The done flag counts when the report falls due, not when the time runs out. Zero comes at 0.5 s,
// the flag is set at 1 s, and by 3 s the due moment of 2.25 s has passed without the screen
// opening.
TEST_F(ChallengeTest, ReachingTheTargetBeforeTheReportSuppressesIt) {
  Prefs::SetInt("ischallengedone", 0);
  Timer* t = Begin(MakeTimer(false), 0.5f);
  Engine::Get().Advance(1.0);
  Prefs::SetInt("ischallengedone", 1);  // the last pickup, after zero but before the report
  Engine::Get().Advance(2.0);
  EXPECT_FALSE(Shown(t->failedObj));
  EXPECT_TRUE(Shown(t->controls));
}

// The screen is active but startTimer is not called, so the first frame finds no time left and
// begins the same 1.75 s wait. dummy is true while a time-out can still be reported and false once
// one is taken up.
TEST_F(ChallengeTest, ATimerSteppedBeforeItIsStartedReportsATimeOut) {
  Timer* t = MakeTimer();
  Engine::Get().Step(1);
  EXPECT_TRUE(t->stop);
  EXPECT_FALSE(t->dummy) << "time left starts at zero and the report is armed";
  Engine::Get().Advance(1.7);
  EXPECT_FALSE(Shown(t->failedObj));
  Engine::Get().Advance(0.1);
  EXPECT_TRUE(Shown(t->failedObj));
}

// Pay receives the reward type alone, so the reward has to reach the waiting timer by itself. The
// restart must also arm the report again, or the added minute would end without one.
TEST_F(ChallengeTest, TheTimeVideoRestartsTheCountdownAtSixtySeconds) {
  Timer* t = Begin(MakeTimer(false), 0.2f);
  Engine::Get().Advance(2.5);
  ASSERT_TRUE(Shown(t->failedObj));
  // Paid through the reward table, as a watched video is.
  ASSERT_TRUE(RewardScreens::Pay(RewardType_Velmora::challengetime));
  // No frame is stepped after Pay: startTimer takes the first 0.02 s off within the call, which
  // leaves 59.98.
  EXPECT_NEAR(t->timeLeft, 60 - 0.02f, 1e-4f);
  EXPECT_FALSE(t->stop);
  EXPECT_TRUE(t->dummy);
  EXPECT_FALSE(Shown(t->failedObj));
  EXPECT_TRUE(Shown(t->controls));
  Engine::Get().Advance(1.0);
  EXPECT_EQ(t->text->text, "0:59");
  EXPECT_FALSE(Shown(t->failedObj));
}

// The controls object links timer and vehicle: ChallengeCarControls sits on it, so hiding it at
// the time-out takes the vehicle away, and AddTime1 gives it back by showing it again.
TEST_F(ChallengeTest, TheArenaVehicleIsThePlayersOnlyWhileTheChallengeControlsShow) {
  GameObject* arenaCar = GameObject::Create("ArenaCar");
  arenaCar->AddComponent<Rigidbody>();
  arenaCar->AddComponent<BoxCollider>();
  auto* car = arenaCar->AddComponent<VehicleController>();
  Timer* t = MakeTimer(false);
  t->controls->SetActive(false);
  t->controls->AddComponent<ChallengeCarControls>()->car = car;
  Engine::Get().Step(1);
  EXPECT_FALSE(car->canControl());
  t->controls->SetActive(true);  // the in-challenge screen opens
  Begin(t, 1.0f);
  EXPECT_TRUE(car->canControl());
  EXPECT_TRUE(car->engineRunning());
  Engine::Get().Advance(3.0);
  ASSERT_TRUE(Shown(t->failedObj));
  EXPECT_FALSE(car->canControl()) << "time is up";
  t->AddTime1();  // the video was watched
  EXPECT_TRUE(car->canControl());
}

TEST_F(ChallengeTest, MoreTimeRequestsTheVideoEvent) {
  Timer* t = MakeTimer();
  Engine::Get().Step(1);
  t->AddTime();
  EXPECT_EQ(Events(), std::vector<std::string>{"Challenge:AddTimeChallenge1"});
}

TEST_F(ChallengeTest, EnteringTheZoneInvitesOnceAndHidesTheRun) {
  ChallengeModeController* c = MakeZone();
  GameObject* stranger = GameObject::Create("Stranger");
  stranger->AddComponent<BoxCollider>();
  Engine::Get().Step(1);
  EXPECT_EQ(ChallengeModeController::inst.get(), c);
  // The default of -1 tells a stored 0 from a missing key: the store was empty, so the start code
  // must have written the 0.
  EXPECT_EQ(Prefs::GetInt("ischallengedone", -1), 0);

  // No driven vehicle yet: nothing happens and the zone stays armed.
  GameObject* probe = GameObject::Create("Probe");
  probe->tag = "Player";
  c->OnTriggerEnter(*probe->AddComponent<BoxCollider>());
  EXPECT_FALSE(Shown(c->uiObjForChallenge));
  EXPECT_TRUE(c->GetComponent<BoxCollider>()->enabled());

  GameObject* car = MakeDrivenCar();
  c->OnTriggerEnter(*stranger->GetComponent<BoxCollider>());
  EXPECT_FALSE(Shown(c->uiObjForChallenge)) << "only the Player tag counts";
  c->OnTriggerEnter(*car->GetComponent<BoxCollider>());
  EXPECT_TRUE(Shown(c->uiObjForChallenge));
  EXPECT_TRUE(Shown(c->tempcam));
  EXPECT_FALSE(Shown(c->gamePlay));
  EXPECT_FALSE(car->activeSelf());
  EXPECT_FALSE(GameObject::FindAllByName("CarCameraRig").front()->activeSelf());
  EXPECT_FALSE(Shown(c->challengeEffect));
  // The switched-off trigger is what limits the invitation to one; left on, it could fire again
  // when the car returns.
  EXPECT_FALSE(c->GetComponent<BoxCollider>()->enabled());
  EXPECT_EQ(Events(), std::vector<std::string>{"Challenge:ShownChallenge1"});

  c->ButtonActions("PlayChallenge");
  EXPECT_FALSE(Shown(c->tempcam));
  EXPECT_TRUE(Shown(c->challengeMode));
  EXPECT_TRUE(Shown(c->challengeModeTheme));
  EXPECT_FALSE(Shown(c->uiObjForChallenge));
  EXPECT_TRUE(Shown(c->uiObjForGamePlay));
}

TEST_F(ChallengeTest, CompletionIsReportedOncePerSceneLoad) {
  ChallengeModeController* c = MakeZone(3);
  Engine::Get().Step(1);
  GameObject* pickup = GameObject::Create("Star");
  pickup->transform.SetPosition({50, 0, 0});
  pickup->AddComponent<BoxCollider>()->isTrigger = true;
  auto* star = pickup->AddComponent<collectings>();
  GameObject* car = MakeDrivenCar();
  Engine::Get().Step(1);
  // One short of the target of 3. The pickup raises the count at once, while the page and the flag
  // are checked after one more step.
  c->totalcollected = 2;
  star->OnTriggerEnter(*car->GetComponent<BoxCollider>());
  EXPECT_EQ(c->totalcollected, 3) << "the pickup counts on the live challenge";
  Engine::Get().Step(1);
  EXPECT_TRUE(Shown(c->uiObjForComplete));
  EXPECT_FALSE(Shown(c->challengecontrols));
  EXPECT_EQ(Prefs::GetInt("ischallengedone"), 1);
  EXPECT_EQ(c->targettrext->text, "3/3");

  // With the page closed by hand and the count still above the target, a completion tested anew on
  // each frame would open the page again. The counter keeps following, hence 5/3.
  c->uiObjForComplete->SetActive(false);
  c->totalcollected = 5;
  Engine::Get().Step(3);
  EXPECT_FALSE(Shown(c->uiObjForComplete));
  EXPECT_EQ(c->targettrext->text, "5/3");
}

TEST_F(ChallengeTest, DonePaysFiveHundredAndClosingPaysNothing) {
  const struct {
    const char* button;
    int cash;
    const char* event;
  } cases[] = {{"ChallengeDone", 1500, "Challenge:CompletedChallenge1"}, {"CloseChallenge", 1000, "Challenge:ClosedChallenge1"}};
  for (auto k : cases) {
    SCOPED_TRACE(k.button);
    Engine::Get().Reset();
    AnalyticsEvents::Clear();
    Prefs::SetInt("VudozUdopAvailCash", 1000);
    ChallengeModeController* c = MakeZone();
    GameObject* car = MakeDrivenCar();
    Engine::Get().Step(1);
    // Entering first hides the car and the run; without it the checks that both are shown would
    // pass even if the button did nothing.
    c->OnTriggerEnter(*car->GetComponent<BoxCollider>());
    c->ButtonActions("PlayChallenge");
    c->ButtonActions(k.button);
    EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), k.cash);
    EXPECT_TRUE(Shown(c->gamePlay));
    EXPECT_TRUE(car->activeSelf());
    EXPECT_FALSE(Shown(c->challengeMode));
    EXPECT_FALSE(Shown(c->uiObjForGamePlay));
    EXPECT_EQ(Events().back(), k.event);
  }
}

// The goal and the fall reload the scene, so it is registered with a builder instead of being put
// together once. Each load points invite and car at the new objects; pointers taken before a load
// are stale after it.
class ChallengeRampTest : public ChallengeTest {
 protected:
  void Open() {
    SceneManager::Register("ChallengeRampTest", 0, [this](Scene&) {
      GameObject* zone = GameObject::Create("Invitation");
      zone->AddComponent<BoxCollider>()->isTrigger = true;
      invite = zone->AddComponent<NewChallengeModeController>();
      invite->challengeObj = zone;
      invite->challengeCanvas = Hidden("InviteCanvas");
      invite->currentRamp = GameObject::Create("Ramp5");
      invite->currentRampControllers = GameObject::Create("RampControls5");
      invite->challengeModeRamp = Hidden("ChallengeModeRamp");
      invite->carControllers = GameObject::Create("MobileControls");
      float x = -40;
      for (const char* name : {"ChallengeGoal", "ChallengeFail"}) {
        // x grows before it is used: the goal stands at -20 and the fall zone at 0, both away from
        // the car at 100, so arrivals come from the tests' direct calls.
        GameObject* g = GameObject::Create(name);
        g->transform.SetPosition({x += 20, 0, 0});
        g->AddComponent<BoxCollider>()->isTrigger = true;
      }
      GameObject::FindAllByName("ChallengeGoal").front()->AddComponent<ChallengeModeLCController>();
      GameObject::FindAllByName("ChallengeFail").front()->AddComponent<ChallengeModeLFController>();
      car = GameObject::Create("Car");
      car->tag = "Player";
      car->transform.SetPosition({100, 0, 0});
      car->AddComponent<BoxCollider>();
    });
    SceneManager::LoadScene("ChallengeRampTest");
    Engine::Get().Step(2);
  }
  Collider& Car() { return *car->GetComponent<BoxCollider>(); }
  NewChallengeModeController* invite = nullptr;
  GameObject* car = nullptr;
};

// The 1 stored beforehand stands for an earlier visit; the start code puts it back to 0 and
// playing stores 1 again. Unlike the timed zone, this invitation sends no event.
TEST_F(ChallengeRampTest, PlayingSwapsTheRampAndTheInvitationResetsOnEveryStart) {
  Prefs::SetInt("isnewchallengeshown", 1);
  Open();
  EXPECT_EQ(Prefs::GetInt("isnewchallengeshown"), 0);
  invite->OnTriggerEnter(Car());
  EXPECT_TRUE(Shown(invite->challengeCanvas));
  EXPECT_FALSE(Shown(invite->carControllers));
  invite->ButtonActions("PlayChallenge");
  EXPECT_FALSE(Shown(invite->challengeObj));
  EXPECT_FALSE(Shown(invite->currentRamp));
  EXPECT_FALSE(Shown(invite->currentRampControllers));
  EXPECT_TRUE(Shown(invite->challengeModeRamp));
  EXPECT_FALSE(Shown(invite->challengeCanvas));
  EXPECT_TRUE(Shown(invite->carControllers));
  EXPECT_EQ(Prefs::GetInt("isnewchallengeshown"), 1);
  EXPECT_TRUE(AnalyticsEvents::Since(0).empty());
}

// The reset changes an existing key and does not create one. Declining stores 1 as playing does,
// but leaves the current ramp in place.
TEST_F(ChallengeRampTest, AFreshStoreHasNoKeyToReset) {
  Open();
  EXPECT_FALSE(Prefs::HasKey("isnewchallengeshown"));
  invite->OnTriggerEnter(Car());
  invite->ButtonActions("CloseChallenge");
  EXPECT_FALSE(Shown(invite->challengeObj));
  EXPECT_TRUE(Shown(invite->currentRamp));
  EXPECT_TRUE(Shown(invite->carControllers));
  EXPECT_FALSE(Shown(invite->challengeCanvas));
  EXPECT_EQ(Prefs::GetInt("isnewchallengeshown"), 1);
}

// From 200 one arrival at the goal gives 1200; paying for the second collider too would give 2200.
// The fall leaves 200.
TEST_F(ChallengeRampTest, TheGoalPaysAThousandOnceAndAFallNothingBothReload) {
  const struct {
    const char* zone;
    int cash;
  } cases[] = {{"ChallengeGoal", 1200}, {"ChallengeFail", 200}};
  for (auto k : cases) {
    SCOPED_TRACE(k.zone);
    Prefs::SetInt("VudozUdopAvailCash", 200);
    Open();
    GameObject* zone = GameObject::FindAllByName(k.zone).front();
    Component* script = zone->GetComponent<ChallengeModeLCController>();
    if (!script) script = zone->GetComponent<ChallengeModeLFController>();
    // Body and cabin arrive in the same step: one arrival.
    script->OnTriggerEnter(Car());
    script->OnTriggerEnter(Car());
    EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), k.cash);
    // Checked before the step, because the reloaded scene's start code sets an existing key back
    // to 0.
    EXPECT_EQ(Prefs::GetInt("isnewchallengeshown"), 1);
    // A Ref turns false when its object is destroyed, which proves the reload although the new
    // scene has a zone of the same name. The raw pointer is stale after the step.
    Ref<GameObject> before(zone);
    Engine::Get().Step(1);
    EXPECT_FALSE(before) << "the scene was loaded again";
  }
}

}  // namespace
