// A whole run through the automation driver: the autopilot drives ramp 1 into the goal, the
// level-complete screen pays and leads on; a fall into the fail zone pays the consolation and
// "Play" retries the same ramp.
#include <gtest/gtest.h>

#include <string>

#include "support/game_process.h"

using json = nlohmann::json;

namespace {

// Drives a running game with JSON commands and judges each run by the stored prefs, scene names
// and object visibility that come back. SetUp writes the prefs and then loads GamePlay again, so a
// test's run starts from known values. Game time moves by advance and frames commands, and
// AdvanceUntil polls between such steps until a flag turns. The autopilot or a teleport brings
// about the ending, and the tests then click through the screens and check payout, unlocks and
// scene history.
class RunOutcomeDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.running());
    // The process has already opened GamePlay by itself, so these must be stored before the load
    // below for a run to start from them. Cash set to 0 lets later tests read the balance as the
    // exact payout.
    for (auto [key, value] : {std::pair<const char*, int>{"IsTutorialDone", 1}, {"SelectedChar", 1}, {"SelectedRamp", 1},
                              {"TotalRampsUnlocked", 1}, {"VehicleClassSelected", 1}, {"CharToInstPos", 1},
                              {"VudozUdopAvailCash", 0}})
      ASSERT_EQ(Do({{"cmd", "prefs.set"}, {"key", key}, {"int", value}})["ok"], true);
    ASSERT_EQ(Do({{"cmd", "load"}, {"scene", "GamePlay"}})["ok"], true);
  }
  json Do(const json& request) { return game.Send(request); }
  int Pref(const std::string& key) { return Do({{"cmd", "prefs.get"}, {"key", key}})["value"].get<int>(); }
  // A target that yields no object counts as not shown, the same as one that is inactive in the
  // hierarchy.
  bool Shown(const std::string& target) {
    json v = Do({{"cmd", "get"}, {"target", target}})["value"];
    return v.is_object() && v["activeInHierarchy"] == true;
  }
  // Advances in steps until `done` holds or `seconds` have passed.
  template <class F> bool AdvanceUntil(F done, double seconds) {
    // The condition is tested before each half-second step and once more after the last, so 90
    // seconds means at most 180 steps, and a condition that already holds costs no game time.
    for (double t = 0; t < seconds; t += 0.5) {
      if (done()) return true;
      Do({{"cmd", "advance"}, {"seconds", 0.5}});
    }
    return done();
  }
  // Declared before the game because members are built in order: dir.path() is read in the
  // initializer below, and the directory outlives the process on destruction.
  TempDir dir;
  GameProcess game{{"--headless", "--automation", "--data-dir", dir.path(), "--scene", "GamePlay", "--seed", "7"}};
};

TEST_F(RunOutcomeDriverTest, TheGoalOpensTheLevelClearPopupAfterItsDelayAndPlayLeadsToTheNextRamp) {
  ASSERT_EQ(Do({{"cmd", "autopilot"}, {"on", true}})["ok"], true);
  ASSERT_TRUE(AdvanceUntil([&] { return Do({{"cmd", "get"}, {"target", "EnterStartStunts.startedstunts"}})["value"] == true; }, 60));
  // A pause in the air is not the car at rest: the run still ends at the goal, once.
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "OnPauseClick"}})["ok"], true);
  Do({{"cmd", "frames"}, {"n", 10}});
  EXPECT_FALSE(Shown("LevelComplete.LCPage"));
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "pauseClose"}})["ok"], true);
  ASSERT_TRUE(AdvanceUntil([&] { return Pref("IsCompleted") == 1; }, 90)) << "the autopilot never reached the goal";
  // The poll sees IsCompleted at most half a second after it is set. The popup must still be
  // closed at that point and open 2.5 seconds later, so the unlock belongs to the popup and not to
  // the goal.
  EXPECT_EQ(Pref("TotalRampsUnlocked"), 1) << "nothing is unlocked before the screen opens";
  EXPECT_FALSE(Shown("NewLcManager.levelClearObj"));
  Do({{"cmd", "advance"}, {"seconds", 2.5}});
  ASSERT_TRUE(Shown("NewLcManager.levelClearObj"));
  EXPECT_EQ(Pref("TotalRampsUnlocked"), 2);

  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "levelClearNoThanks"}})["ok"], true);
  EXPECT_EQ(Pref("VudozUdopAvailCash"), 250) << "clearing ramp 1 pays the table's second entry";
  EXPECT_TRUE(Shown("NewLcManager.lcObj"));
  EXPECT_FALSE(Shown("LevelComplete.LCPage")) << "one ending, one screen";
  Do({{"cmd", "advance"}, {"seconds", 2.5}});  // the page's buttons arrive with its animation
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "Play"}})["ok"], true);
  Do({{"cmd", "frames"}, {"n", 3}});
  EXPECT_EQ(Do({{"cmd", "scene"}})["scene"], "SelectRamp");
  EXPECT_EQ(Pref("SelectedRamp"), 2);

  json events = Do({{"cmd", "events"}, {"since", 0}})["events"];
  bool progression = false;
  // The && terms bind before |=, so one matching event anywhere in the list is enough and later
  // events cannot clear the result.
  for (auto& e : events) progression |= e["kind"] == "progression" && e["id"] == "Ramp1" && e["status"] == "Complete";
  EXPECT_TRUE(progression) << events;
}

TEST_F(RunOutcomeDriverTest, AFallIntoTheFailZonePaysFiveHundredAndPlayRetriesTheRamp) {
  ASSERT_EQ(Do({{"cmd", "autopilot"}, {"on", true}})["ok"], true);
  ASSERT_TRUE(AdvanceUntil([&] { return Do({{"cmd", "get"}, {"target", "GameManager.SelectedVehicle"}})["value"] == "C1"; }, 30));
  // Switched off once C1 is the selected vehicle, so that the autopilot gives no more input after
  // the teleport and the fall alone decides the ending.
  Do({{"cmd", "autopilot"}, {"on", false}});
  json t = Do({{"cmd", "teleport"}, {"name", "C1"}, {"position", {681, 2192, 875}}});
  ASSERT_EQ(t["ok"], true) << t;
  ASSERT_TRUE(AdvanceUntil([&] { return Pref("IsFailed") == 1; }, 5));
  EXPECT_EQ(Pref("VudozUdopAvailCash"), 500);
  EXPECT_TRUE(Shown("NewLfManager.lfObj"));
  Do({{"cmd", "advance"}, {"seconds", 2.5}});
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "Play"}})["ok"], true);
  Do({{"cmd", "frames"}, {"n", 3}});
  json scene = Do({{"cmd", "scene"}});
  EXPECT_EQ(scene["scene"], "GamePlay");
  EXPECT_EQ(scene["history"].back(), "GamePlay");
  // The three entries are the start-up scene, SetUp's load and the retry. Play that only reset the
  // current scene would leave two.
  EXPECT_EQ(scene["history"].size(), 3u) << "the retry is a fresh load";
  EXPECT_EQ(Pref("SelectedRamp"), 1);
  EXPECT_EQ(Pref("IsFailed"), 0) << "the new run's fail zone reset the flag";
}

TEST_F(RunOutcomeDriverTest, ACharacterWhoFallsOffTheDeckRestartsTheRun) {
  // The autopilot is never switched on here, so Char1 is still on foot. A third history entry
  // shows one restart; falling again after it would add a fourth.
  ASSERT_EQ(Do({{"cmd", "teleport"}, {"name", "Char1"}, {"position", {681, 2310, 300}}})["ok"], true);
  Do({{"cmd", "advance"}, {"seconds", 3}});
  json scene = Do({{"cmd", "scene"}});
  EXPECT_EQ(scene["scene"], "GamePlay");
  EXPECT_EQ(scene["history"].size(), 3u) << scene;
}

TEST_F(RunOutcomeDriverTest, OnRampTwoTheRunGoesThroughBothStartStopsBeforeTheStunt) {
  Do({{"cmd", "prefs.set"}, {"key", "SelectedRamp"}, {"int", 2}});
  Do({{"cmd", "prefs.set"}, {"key", "TotalRampsUnlocked"}, {"int", 2}});
  // SetUp has already loaded ramp 1, so the changed prefs need another load to take effect.
  ASSERT_EQ(Do({{"cmd", "load"}, {"scene", "GamePlay"}})["ok"], true);
  ASSERT_EQ(Do({{"cmd", "autopilot"}, {"on", true}})["ok"], true);
  // The first stop holds the car until the player gets down; the second sends the character to
  // the top platform; the drive from there is the stunt.
  ASSERT_TRUE(AdvanceUntil([&] { return Pref("StartInit") == 1; }, 30)) << "never got down at the first stop";
  ASSERT_TRUE(AdvanceUntil([&] { return Pref("StartInit") == 2; }, 30)) << "never reached the second stop";
  ASSERT_TRUE(AdvanceUntil([&] { return Pref("IsCompleted") == 1; }, 90)) << "never reached the goal";
  EXPECT_EQ(Pref("IsFailed"), 0);
}

}  // namespace
