// The goal and fail zones, and the triggers that end the stunt through the classic results page.
#include <string>
#include <vector>

#include "run/call_level_complete.h"
#include "run/calllevelfail.h"
#include "run/complete_trigger_checker.h"
#include "run/explosion.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "run/fail_trigger_checket.h"
#include "run/zone_kinds.h"
#include "run/zones/zones_fixture.h"

namespace zones_test {
namespace {

// Plays the endings of a run on the fixture's small scene: Load builds the zones, Place or
// DropOnto sends the car into them, RunUntil steps frames until a condition holds, and the checks
// read preferences, log lines, gravity and the results pages. The outcome lives in shared state
// (the IsCompleted and IsFailed preferences, CompleteTriggerChecker::inst,
// EnterStartStunts::startedstunts, Physics::gravity), so a test that plays several rounds resets
// the engine or the whole fixture between them. Lines counts only what was logged after Load
// returned.
class RunOutcomeTest : public ZonesFixture {
 protected:
  // The goal at x = 0 and a fail zone at x = 8 (or the other way round), the car sliding
  // towards both from x = -10 at 15 m/s.
  void LoadCourse(bool goalFirst, int tryOut, float goalDelay = 2) {
    // Both parameters are captured by value, because the scene manager keeps the builder and may
    // run it again after this call has returned.
    Load(
        [goalFirst, goalDelay] {
          GameObject* goal = Zone("Goal", {goalFirst ? 0.0f : 8.0f, 1.5f, 0});
          goal->AddComponent<CompleteTriggerChecker>()->timeToCallLcPage = goalDelay;
          Zone("Fail", {goalFirst ? 8.0f : 0.0f, 1.5f, 0})->AddComponent<FailTriggerChecket>();
        },
        {{"isPlayingTempLevel", tryOut}});
    // Place uses the car pointer that Load sets, so it has to come second.
    Place({-10, 0, 0}, {15, 0, 0});
  }
  // Zones are 6 m wide, so the far one ends at x = 11. The body reaches 0.9 m to either side, so a
  // centre beyond 12 puts its trailing side past 11.1, clear of both.
  bool PastBothZones() const { return car->transform.position().x > 12; }
};

TEST_F(RunOutcomeTest, GoalPullsTheVehicleDownAndOpensItsScreenAfterTheDelayWhileFailStaysClosed) {
  LoadCourse(/*goalFirst=*/true, /*tryOut=*/0, /*goalDelay=*/2);
  // The default of -1 tells a stored 0 from a missing key: SetUp deletes all preferences and Load
  // writes neither flag, so the zeros must come from the scene starting up.
  EXPECT_EQ(Prefs::GetInt("IsCompleted", -1), 0);
  EXPECT_EQ(Prefs::GetInt("IsFailed", -1), 0);

  ASSERT_TRUE(RunUntil([] { return Prefs::GetInt("IsCompleted") == 1; }));
  double reached = Time::time;
  EXPECT_TRUE(CompleteTriggerChecker::inst->completed);
  EXPECT_EQ(Physics::gravity, Vector3(0, -40.81f, 0));
  EXPECT_EQ(Lines("LC"), 1);
  EXPECT_FALSE(LevelCompleteShown());

  // The car slides on through the fail zone well within the goal's delay.
  ASSERT_TRUE(RunUntil([this] { return PastBothZones(); }, 1.5));
  // Guards the timing of the test itself. From touching the goal at about x = -3.9 to x = 12 takes
  // roughly 1.1 s at 15 m/s; if it took 2 s, the page could be open already and the checks below
  // would mean nothing.
  ASSERT_LT(Time::time - reached, 1.9);
  EXPECT_EQ(Prefs::GetInt("IsFailed"), 0);
  EXPECT_EQ(Lines("LF"), 0);
  EXPECT_FALSE(LevelFailedShown());
  EXPECT_FALSE(LevelCompleteShown());

  // A condition that never holds turns RunUntil into a plain wait. The time left is worked out
  // from `reached`, so the frames already spent are taken off: after 1.1 s it runs 0.85 s more.
  // The 0.1 s that follows then crosses the 2 s mark.
  RunUntil([] { return false; }, reached + 1.95 - Time::time);
  EXPECT_FALSE(LevelCompleteShown()) << "still within the delay";
  Seconds(0.1);
  EXPECT_TRUE(LevelCompleteShown());
  EXPECT_FALSE(LevelFailedShown());
}

TEST_F(RunOutcomeTest, FailEndsTheRunAtOnceAndClosesTheGoal) {
  LoadCourse(/*goalFirst=*/false, /*tryOut=*/0);
  ASSERT_TRUE(RunUntil([] { return Prefs::GetInt("IsFailed") == 1; }));
  EXPECT_EQ(Lines("LF"), 1);
  // No frame runs between the flag and this check, so the page must open in the same step that
  // sets IsFailed.
  EXPECT_TRUE(LevelFailedShown()) << "no delay on the failed screen";

  ASSERT_TRUE(RunUntil([this] { return PastBothZones(); }));
  // Longer than the goal's default delay of 2 s, so a countdown wrongly started in the goal would
  // have opened its page by now.
  Seconds(3);
  EXPECT_EQ(Prefs::GetInt("IsCompleted"), 0);
  EXPECT_FALSE(CompleteTriggerChecker::inst->completed);
  EXPECT_EQ(Lines("LC"), 0);
  EXPECT_EQ(Physics::gravity, Physics::defaultGravity());
  EXPECT_FALSE(LevelCompleteShown());
}

TEST_F(RunOutcomeTest, ATryOutReturnsToTheRampSelectionFromEitherZoneWithoutTouchingTheFlags) {
  for (bool goalFirst : {true, false}) {
    SCOPED_TRACE(goalFirst ? "goal" : "fail");
    Engine::Get().Reset();
    LoadCourse(goalFirst, /*tryOut=*/1);
    // With isPlayingTempLevel at 1 either zone leads to the empty SelectRamp scene that Load
    // registered, and no results page is involved.
    ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SelectRamp"; }));
    EXPECT_EQ(Prefs::GetInt("IsCompleted", -1), 0);
    EXPECT_EQ(Prefs::GetInt("IsFailed", -1), 0);
    EXPECT_EQ(Physics::gravity, Physics::defaultGravity());
    EXPECT_EQ(Lines("LC") + Lines("LF"), 0);
  }
}

TEST_F(RunOutcomeTest, ZonesIgnoreAnythingButThePlayer) {
  Load([] {
    Zone("Goal", {0, 1.5f, 0})->AddComponent<CompleteTriggerChecker>();
    Zone("Fail", {20, 1.5f, 0})->AddComponent<FailTriggerChecket>();
  });
  for (const char* name : {"Goal", "Fail"}) {
    GameObject* crate = Zone("Crate", {0, 0, 0}, {1, 1, 1}, "Untagged", false);
    crate->AddComponent<Rigidbody>();
    Vector3 p = Obj(name)->transform.position();
    // The zones are 3 m high and stand on the ground. A 1 m crate centred at y = 4 has its
    // underside at 3.5, so it starts above the trigger and has to fall into it.
    crate->transform.SetPosition({p.x, 4, p.z});
  }
  Seconds(2);
  EXPECT_EQ(Prefs::GetInt("IsCompleted"), 0);
  EXPECT_EQ(Prefs::GetInt("IsFailed"), 0);
  EXPECT_FALSE(CompleteTriggerChecker::inst->completed);
}

TEST_F(RunOutcomeTest, DelayedCompletionsOpenTheClassicPageOnceAfterTheirDelay) {
  struct Case {
    const char* name;
    // Runs while the scene is built. The object must be called "Zone", since the loop below looks
    // it up by that name.
    std::function<void()> zone;
    const char* logLine;
  };
  const std::vector<Case> cases = {
      {"CallLevelComplete", [] { Zone("Zone", {0, 1.5f, 0})->AddComponent<CallLevelComplete>()->Delaytime = 1.5f; },
       "CallLevelComplete"},
      // A solid block the car lands on.
      {"calllevelfail",
       [] { Zone("Zone", {0, 0.5f, 0}, {6, 1, 6}, "Untagged", false)->AddComponent<calllevelfail>()->Delaytime = 1.5f; },
       "calllevelfail: hit by Car"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Get().Reset();
    Load(c.zone);
    DropOnto(Obj("Zone"));
    // The log line marks the moment of contact, from which the 1.5 s delay is measured: still
    // closed at 1.4 s, open at about 1.6 s.
    ASSERT_TRUE(RunUntil([&] { return Lines(c.logLine) > 0; }));
    double entered = Time::time;
    RunUntil([] { return false; }, entered + 1.4 - Time::time);
    EXPECT_FALSE(ClassicPageShown());
    Seconds(0.2);
    EXPECT_TRUE(ClassicPageShown());
    EXPECT_EQ(Lines("Stund Completed success.."), 1);
    // Another way to complete finds the page already open.
    Kerrow_EnterExitCar::obj->Complete();
    EXPECT_EQ(Lines("Stund Completed success.."), 1);
  }
}

TEST_F(RunOutcomeTest, ExplosionSetsOffItsEffectWhereItStandsAndVanishes) {
  Load([] {
    GameObject* zone = Zone("Barrels", {0, 1.5f, 0});
    GameObject* blast = GameObject::Create("Blast", zone);
    blast->transform.localPosition = {0, 2, 0};
    blast->SetActive(false);
    zone->AddComponent<Explosion>()->ExplosionOBj = blast;
  });
  GameObject* zone = Obj("Barrels");
  GameObject* blast = Obj("Blast");
  DropOnto(zone);
  ASSERT_TRUE(RunUntil([&] { return !zone->activeSelf(); }));
  EXPECT_EQ(Lines("CallLevelComplete"), 1);
  EXPECT_TRUE(Shown(blast));
  // The blast has to leave its parent before the zone is switched off, because a child of an
  // inactive object is not active in the hierarchy. It keeps its world place: 1.5 for the zone
  // plus 2 local gives 3.5.
  EXPECT_EQ(blast->parent(), nullptr);
  EXPECT_EQ(blast->transform.position(), Vector3(0, 3.5f, 0));
  EXPECT_FALSE(ClassicPageShown()) << "its completion is a button's";

  // The zone is only inactive, not destroyed, so its component can still be called.
  zone->GetComponent<Explosion>()->callcomplete();
  EXPECT_TRUE(ClassicPageShown());
  EXPECT_EQ(Lines("Stund Completed success.."), 1);
}

// A window's renderer as far as the effects can tell, and a sound device that keeps what it plays.
struct WindowRenderer : Renderer {
  void CaptureScreenshot(const std::string&) override {}
};
struct KeptSounds : AudioDevice {
  // The handle is the number of clips played so far, so it starts at 1 and differs for each call.
  int Play(const std::string& clip, float, bool) override {
    played.push_back(clip);
    return static_cast<int>(played.size());
  }
  void Stop(int) override {}
  bool IsPlaying(int) const override { return false; }
  void SetVolume(int, float) override {}
  void SetMaster(float, bool) override {}
  std::vector<std::string> played;
};

TEST_F(RunOutcomeTest, TheExplosionZoneBlowsUpWithFireDebrisAndOneBangInTheWindowAndStaysEmptyHeadless) {
  for (bool window : {true, false}) {
    SCOPED_TRACE(window ? "window" : "headless");
    WindowRenderer renderer;
    KeptSounds sounds;
    // The renderer is the only difference between the two rounds. The sound device is set in both,
    // so an empty list in the headless round means that no sound was asked for.
    if (window) Renderer::SetCurrent(&renderer);
    AudioDevice::SetCurrent(&sounds);
    Load([] { ZoneKinds::Attach(*Zone("Barrels", {0, 1.5f, 0}), "Explosion", Value()); });
    GameObject* blast = Obj("ExplosionOBj");
    ASSERT_NE(blast, nullptr);
    EXPECT_FALSE(Shown(blast)) << "hidden until the blast";
    EXPECT_TRUE(sounds.played.empty());
    DropOnto(Obj("Barrels"));
    ASSERT_TRUE(RunUntil([&] { return Shown(blast); }));
    // Gives the particle systems a few frames to emit before they are counted.
    Engine::Get().Step(5);
    std::vector<ParticleSystem*> effects = blast->GetComponentsInChildren<ParticleSystem>();
    if (window) {
      ASSERT_EQ(effects.size(), 2u) << "fire and debris";
      for (ParticleSystem* p : effects) {
        EXPECT_TRUE(p->gameObject->activeInHierarchy());
        EXPECT_GT(p->particleCount(), 0) << p->gameObject->name;
      }
      EXPECT_EQ(sounds.played, std::vector<std::string>{"synth/explosion"});
      // Everything settles: the fire burns out and the debris falls and is gone.
      Seconds(4);
      for (ParticleSystem* p : effects) EXPECT_EQ(p->particleCount(), 0) << p->gameObject->name;
      EXPECT_EQ(sounds.played.size(), 1u) << "one bang";
    } else {
      EXPECT_TRUE(effects.empty());
      EXPECT_TRUE(sounds.played.empty());
    }
    // The order matters: the scene goes while its devices still exist, then both current pointers
    // are cleared before the locals they point to are destroyed at the end of the round.
    Engine::Get().Reset();
    Renderer::SetCurrent(nullptr);
    AudioDevice::SetCurrent(nullptr);
  }
}

TEST_F(RunOutcomeTest, AfterTheStuntStartTheCarComingToRestPaysTheStuntCashOnTheClassicPage) {
  Load([] { Zone("StuntStart", {0, 1.5f, 0})->AddComponent<EnterStartStunts>(); });
  car->GetComponent<Kerrow_EnterExitCar>()->isPlayerIn = true;  // as the drive start leaves it
  Seconds(1);
  EXPECT_FALSE(ClassicPageShown()) << "a parked car before the stunt never completes";

  DropOnto(Obj("StuntStart"));
  ASSERT_TRUE(RunUntil([] { return EnterStartStunts::startedstunts; }));
  ASSERT_TRUE(RunUntil(ClassicPageShown));
  // The body's underside lies at the car's own origin (centre 0.5, height 1), so y is about 0 when
  // it stands on the ground.
  EXPECT_LT(car->transform.position().y, 0.05f) << "only once it has landed";
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 800);
}

TEST_F(RunOutcomeTest, APauseAfterTheStuntStartIsNotTheCarAtRest) {
  Load([] { Zone("StuntStart", {0, 1.5f, 0})->AddComponent<EnterStartStunts>(); });
  car->GetComponent<Kerrow_EnterExitCar>()->isPlayerIn = true;
  Place({-10, 0.6f, 0}, {15, 0, 0});
  ASSERT_TRUE(RunUntil([] { return EnterStartStunts::startedstunts; }));
  LevelComplete::obj->OnPauseClick();
  ASSERT_EQ(Time::timeScale, 0);
  // Counted in frames, since game time does not move: the car keeps its position from frame to
  // frame although its run is not over.
  Engine::Get().Step(30);
  EXPECT_FALSE(ClassicPageShown()) << "game time stood still, the car did not";
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 0);
  LevelComplete::obj->pauseClose();
  Engine::Get().Step(2);
  EXPECT_FALSE(ClassicPageShown()) << "still sliding once time runs again";
}

TEST_F(RunOutcomeTest, OnceTheCarHasComeToRestNeitherTheGoalNorAFailZoneOpensOrPays) {
  for (const char* second : {"Goal", "Fail"}) {
    // Runs the fixture's own cleanup and set-up, so the second round begins with fresh
    // preferences, flags and log watch, as a separate test would.
    TearDown();
    SetUp();
    Load([] {
      Zone("Goal", {30, 1.5f, 0})->AddComponent<CompleteTriggerChecker>()->timeToCallLcPage = 0.5f;
      // Set 30 m to the side, so a drop into one zone cannot touch the other.
      Zone("Fail", {30, 1.5f, 30})->AddComponent<FailTriggerChecket>();
    });
    car->GetComponent<Kerrow_EnterExitCar>()->isPlayerIn = true;
    EnterStartStunts::startedstunts = true;  // the stunt has started; the car stands still
    ASSERT_TRUE(RunUntil(ClassicPageShown)) << second;
    ASSERT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 800) << second;
    DropOnto(Obj(second));
    // Long enough for the fall and the goal's 0.5 s delay.
    Seconds(2);
    EXPECT_EQ(Prefs::GetInt("IsCompleted"), 0) << second;
    EXPECT_EQ(Prefs::GetInt("IsFailed"), 0) << second;
    EXPECT_FALSE(LevelCompleteShown()) << second;
    EXPECT_FALSE(LevelFailedShown()) << second;
    EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 800) << second << ": paid once";
  }
}

TEST_F(RunOutcomeTest, AResultsScreenTakesThePauseAwayAndLetsTimeRunAgain) {
  Load();
  LevelComplete* page = LevelComplete::obj.get();
  car->GetComponent<Kerrow_EnterExitCar>()->GetIn();
  ASSERT_TRUE(Shown(page->pausebtn));
  page->OnPauseClick();
  ASSERT_EQ(Time::timeScale, 0);
  Prefs::SetInt("IsFailed", 1);  // as the fail zone does before it opens the page
  NewLfManager::inst->ShowLF();
  // Checked straight after ShowLF with no frame between, so the call itself must restore the time
  // scale.
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(Shown(page->pausebtn));
  EXPECT_FALSE(Shown(page->pausePage));
  // Getting in again over the page brings no pause button back.
  car->GetComponent<Kerrow_EnterExitCar>()->GetIn();
  EXPECT_FALSE(Shown(page->pausebtn));
}

}  // namespace
}  // namespace zones_test
