// A new player's first session through the real game and its automation driver, from the
// start-up scene to the second ramp on the ramp page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/game_process.h"

using json = nlohmann::json;

namespace {

// Sends requests by name to a running game. Send reports a refused request as a test failure but
// carries on, while the polling methods talk to the process directly and skip that check. It holds
// only a reference, so the process must outlive it.
class Player {
 public:
  explicit Player(GameProcess& game) : game_(game) {}
  json Send(const json& request) {
    json answer = game_.Send(request);
    EXPECT_EQ(answer["ok"], true) << request << " -> " << answer;
    return answer;
  }
  void Click(const std::string& name) { Send({{"cmd", "click"}, {"name", name}}); }
  std::string Scene() { return game_.Send({{"cmd", "scene"}})["scene"]; }
  int Pref(const std::string& key) {
    json v = game_.Send({{"cmd", "prefs.get"}, {"key", key}})["value"];
    // A key that is not stored, or not a number, reads as 0, since converting a null answer to int
    // would throw.
    return v.is_number() ? v.get<int>() : 0;
  }
  // Plays on until `scene` is the one on screen, a tenth of a second at a time.
  bool Reach(const std::string& scene, double seconds = 20) {
    // The limit is counted in requested game time, not real time: 20 seconds are about 200 polls.
    // The scene is checked before each advance, so one already up returns at once.
    for (double t = 0; t < seconds; t += 0.1) {
      if (Scene() == scene) {
        game_.Send({{"cmd", "frames"}, {"n", 2}});  // its first frames: the screen is up
        return true;
      }
      game_.Send({{"cmd", "advance"}, {"seconds", 0.1}});
    }
    return false;
  }
  bool WaitForPref(const std::string& key, int value, double seconds) {
    for (double t = 0; t < seconds; t += 0.5) {
      // Only an exact match seen at a half-second poll counts, so this suits values that stay once
      // they are written.
      if (Pref(key) == value) return true;
      game_.Send({{"cmd", "advance"}, {"seconds", 0.5}});
    }
    return false;
  }

 private:
  GameProcess& game_;
};

TEST(FrontEndRoad, ANewPlayerGoesFromTheMenuThroughTheTutorialToTheSecondRamp) {
  // Declared before the game, so it is destroyed after it and the data directory outlasts the
  // process object.
  TempDir dir;
  GameProcess game({"--headless", "--automation", "--data-dir", dir.path(), "--seed", "1"});
  Player p(game);
  // Each scene change is an ASSERT because the clicks after it need that scene's buttons.
  ASSERT_TRUE(p.Reach("Login"));
  p.Click("Guest");
  ASSERT_TRUE(p.Reach("Menu"));

  // The first visit: the welcome, day one of the bonus and the cash gift.
  p.Click("WelcomeOk");
  p.Send({{"cmd", "advance"}, {"seconds", 0.6}});
  p.Click("Day1");
  p.Click("popcoinsclose");
  EXPECT_GT(p.Pref("VudozUdopAvailCash"), 2000);

  p.Click("OnPlayClick");
  ASSERT_TRUE(p.Reach("CharSelection"));
  p.Click("BuyChar1");
  ASSERT_TRUE(p.Reach("TutorialScene"));

  p.Send({{"cmd", "autopilot"}, {"on", true}});
  ASSERT_TRUE(p.WaitForPref("IsTutorialDone", 1, 40)) << "the tutorial run never reached its goal";
  p.Click("TutorialDone");
  ASSERT_TRUE(p.Reach("SelectRamp"));
  EXPECT_EQ(p.Send({{"cmd", "get"}, {"target", "SelectRamp.currentRampCount"}})["value"], 1);
  p.Click("PopUpok");
  p.Click("Select");
  p.Click("Class2");
  ASSERT_TRUE(p.Reach("GamePlay"));
  EXPECT_EQ(p.Pref("SelectedRamp"), 1);
  EXPECT_EQ(p.Pref("CharToInstPos"), 2);

  // Switched on again for the new scene; the 60 seconds below are game time, polled 120 times at
  // most.
  p.Send({{"cmd", "autopilot"}, {"on", true}});
  ASSERT_TRUE(p.WaitForPref("TotalRampsUnlocked", 2, 60)) << "ramp 1 was never cleared";
  p.Send({{"cmd", "advance"}, {"seconds", 4}});
  p.Click("levelClearNoThanks");
  p.Send({{"cmd", "advance"}, {"seconds", 3}});
  // The history checked at the end has CharSelection straight after GamePlay, so this step loads
  // no SelectRamp scene in between.
  p.Click("Back");
  ASSERT_TRUE(p.Reach("CharSelection"));
  p.Click("Back");
  ASSERT_TRUE(p.Reach("Menu"));

  p.Click("OnPlayClick");
  ASSERT_TRUE(p.Reach("CharSelection"));
  p.Click("BuyChar1");
  ASSERT_TRUE(p.Reach("SelectRamp")) << "with the tutorial done the character screen leads to the ramps";
  EXPECT_EQ(p.Send({{"cmd", "get"}, {"target", "SelectRamp.currentRampCount"}})["value"], 2);
  json lock = p.Send({{"cmd", "find"}, {"name", "LockImg"}})["objects"];
  // An ASSERT, as lock[0] below needs an entry; find also lists inactive objects, which is how a
  // hidden lock can be checked.
  ASSERT_EQ(lock.size(), 1u);
  EXPECT_EQ(lock[0]["activeInHierarchy"], false) << "ramp 2 is unlocked";
  json history = p.Send({{"cmd", "scene"}})["history"];
  // Repeated visits are listed too, so one extra or skipped scene load anywhere in the session
  // fails here.
  EXPECT_EQ(history, json({"Startup", "Login", "Menu", "CharSelection", "TutorialScene", "SelectRamp", "GamePlay", "CharSelection",
                           "Menu", "CharSelection", "SelectRamp"}));
}

TEST(FrontEndRoad, TheDriverClockMovesTheDailyBonusToTheNextDay) {
  TempDir dir;
  GameProcess game({"--headless", "--automation", "--data-dir", dir.path(), "--scene", "Menu"});
  Player p(game);
  p.Send({{"cmd", "frames"}, {"n", 2}});
  p.Click("WelcomeOk");
  EXPECT_EQ(p.Pref("CurrentDay"), 1);
  // A day and a minute, 86400 + 60 = 86460 seconds, puts the stored time more than 24 hours back.
  EXPECT_EQ(p.Send({{"cmd", "clock"}, {"offset_seconds", 86400 + 60}})["offset_seconds"], 86460);
  // The day is read after the menu has been loaded again under the shifted clock.
  p.Send({{"cmd", "load"}, {"scene", "Menu"}});
  p.Send({{"cmd", "frames"}, {"n", 2}});
  EXPECT_EQ(p.Pref("CurrentDay"), 2);
  // Sent through the game and not the player, whose Send would report the expected refusal as a
  // failure.
  EXPECT_FALSE(game.Send({{"cmd", "clock"}, {"offset_seconds", "soon"}})["ok"].get<bool>());
}

}  // namespace
