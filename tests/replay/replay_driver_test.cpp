// The replay through the automation driver: the autopilot clears ramp 1, "Replay" on the
// level-complete page plays the run again with the copy of the vehicle on the path the live
// vehicle took, and the page is back when the replay is over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/game_process.h"

using json = nlohmann::json;

namespace {

class ReplayDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.running());
    for (auto [key, value] : {std::pair<const char*, int>{"IsTutorialDone", 1}, {"SelectedChar", 1}, {"SelectedRamp", 1},
                              {"TotalRampsUnlocked", 1}, {"VehicleClassSelected", 1}, {"CharToInstPos", 1}})
      ASSERT_EQ(Do({{"cmd", "prefs.set"}, {"key", key}, {"int", value}})["ok"], true);
    ASSERT_EQ(Do({{"cmd", "load"}, {"scene", "GamePlay"}})["ok"], true);
  }
  json Do(const json& request) { return game.Send(request); }
  json Call(const std::string& target, const json& args = json::array()) {
    return Do({{"cmd", "call"}, {"target", target}, {"args", args}})["result"];
  }
  bool Shown(const std::string& target) {
    json v = Do({{"cmd", "get"}, {"target", target}})["value"];
    return v.is_object() && v["activeInHierarchy"] == true;
  }
  static double Distance(const json& a, const json& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += std::pow(a[i].get<double>() - b[i].get<double>(), 2);
    return std::sqrt(d);
  }
  TempDir dir;
  GameProcess game{{"--headless", "--automation", "--data-dir", dir.path(), "--scene", "GamePlay", "--seed", "7"}};
};

TEST_F(ReplayDriverTest, ClearingRampOneThenReplayShowsTheRecordedPathAndBringsThePageBack) {
  ASSERT_EQ(Do({{"cmd", "autopilot"}, {"on", true}})["ok"], true);
  // Where the live vehicle is, at moments of the recording, until the level-clear popup.
  struct Seen { double t; json position; };
  std::vector<Seen> path;
  for (double waited = 0; !Shown("NewLcManager.levelClearObj"); waited += 0.5) {
    ASSERT_LT(waited, 90) << "the autopilot never cleared the ramp";
    Do({{"cmd", "advance"}, {"seconds", 0.5}});
    json vehicle = Do({{"cmd", "get"}, {"target", "CharInit.playerVehicle"}})["value"];
    if (Call("ReplayManager.isRecording") == true && vehicle.is_object())
      path.push_back({Call("ReplayManager.duration").get<double>(), vehicle["position"]});
  }
  ASSERT_GT(path.size(), 20u) << "the drive was recorded";
  EXPECT_EQ(Call("ReplayManager.isRecording"), false) << "the clear ends the recording";

  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "levelClearNoThanks"}})["ok"], true);
  Do({{"cmd", "advance"}, {"seconds", 2.5}});
  EXPECT_EQ(Call("showReplay.LCPageShown"), true);
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "Replay"}})["ok"], true);
  EXPECT_EQ(Call("showReplay.LCPageShown"), false);
  Do({{"cmd", "advance"}, {"seconds", 1.1}});
  ASSERT_EQ(Call("ReplayManager.mode"), "replay");

  // Paused, the copy stands where the live vehicle stood at each moment (a physics step apart
  // at most: the live position was read after the step the last sample was taken before).
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "ReplayPause"}})["ok"], true);
  for (const Seen& seen : path) {
    Call("ReplayManager.Scrub", {seen.t});
    json copy = Call("ReplayManager.followedCopy");
    ASSERT_TRUE(copy.is_object()) << seen.t;
    EXPECT_LT(Distance(copy["position"], seen.position), 1.5) << "at " << seen.t << " s";
  }
  Call("ReplayManager.Scrub", {path.back().t - 1});
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "ReplayPause"}})["ok"], true);
  Do({{"cmd", "advance"}, {"seconds", 2}});
  EXPECT_EQ(Call("ReplayManager.mode"), "live");
  EXPECT_EQ(Call("showReplay.LCPageShown"), true) << "the level-complete page is back";
  EXPECT_EQ(Do({{"cmd", "click"}, {"name", "Play"}})["ok"], true) << "and leads on";
}

}  // namespace
