// Ramp 2's checkpoints in the real game through the automation driver, with the services server
// answering the rewarded videos: a dropped vehicle is caught and a watched video puts it back at
// the restore point; the eighth catch opens the level's skip offer, whose video starts the newest
// ramp.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "support/services_run_fixture.h"

using nlohmann::json;

namespace {

class CheckpointDriverTest : public ServicesRunTest {
 protected:
  void SetUp() override {
    StartRun({{"IsTutorialDone", 1}, {"SelectedChar", 1}, {"SelectedRamp", 2}, {"TotalRampsUnlocked", 2},
              {"VehicleClassSelected", 1}, {"CharToInstPos", 1}});
  }

  int Pref(const std::string& key) { return Do({{"cmd", "prefs.get"}, {"key", key}})["value"].get<int>(); }
  bool Shown(const std::string& target) {
    json v = Get(target);
    return v.is_object() && v["activeInHierarchy"] == true;
  }
  // The scene object of that name (the first one) is shown.
  bool ObjectShown(const std::string& name) {
    json objects = Do({{"cmd", "find"}, {"name", name}})["objects"];
    return !objects.empty() && objects[0]["activeInHierarchy"] == true;
  }
  // Drops the run's vehicle from just above a checkpoint and waits until it hangs there.
  void DropInto(const json& above, const std::string& member) {
    ASSERT_EQ(Do({{"cmd", "teleport"}, {"name", "/" + vehicle}, {"position", above}, {"rotation", {0, 0, 0}}})["ok"], true);
    ASSERT_TRUE(AdvanceUntil([&] { return Pref("saveplayer") == 1; }, 10)) << "not caught by " << member;
    Do({{"cmd", "advance"}, {"seconds", 0.2}});
    json hung = Get("CharInit.playerVehicle")["position"];
    Do({{"cmd", "advance"}, {"seconds", 0.5}});
    EXPECT_EQ(Get("CharInit.playerVehicle")["position"], hung) << "the caught vehicle hangs where it was caught";
    EXPECT_FALSE(ObjectShown("MobileControls"));
  }
  void Continue(const std::string& member) {
    ASSERT_EQ(Do({{"cmd", "call"}, {"target", member + ".SavePlayer1"}})["ok"], true);
    Do({{"cmd", "prefs.set"}, {"key", "saveplayer"}, {"int", 0}});
  }

  std::string vehicle;
};

TEST_F(CheckpointDriverTest, ACaughtVehicleComesBackForAVideoAndTheEighthCatchOffersTheSkip) {
  Do({{"cmd", "call"}, {"target", "PluginManager.RequestRewardedVideoAd"}});
  ASSERT_EQ(Do({{"cmd", "autopilot"}, {"on", true}})["ok"], true);
  ASSERT_TRUE(AdvanceUntil([&] { return Get("CharInit.playerVehicle").is_object(); }, 60)) << "the drive never started";
  Do({{"cmd", "autopilot"}, {"on", false}});
  vehicle = Get("CharInit.playerVehicle")["name"].get<std::string>();

  // Short of the landing: the checkpoint under the jump holds the vehicle and offers the video.
  DropInto({681, 2214, 880}, "SaveMe");
  ASSERT_TRUE(Shown("SaveMe.savemeObj"));
  ASSERT_TRUE(AdvanceUntil([&] { return Ready(Get("PluginManager.LoadedRewardedAd")); }));
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "SaveMe.SavePlayer"}})["ok"], true);
  json ad = Do({{"cmd", "ad"}})["showing"];
  ASSERT_FALSE(ad.is_null());
  EXPECT_EQ(ad["kind"], "rewarded");
  ASSERT_EQ(Do({{"cmd", "ad"}, {"action", "finish"}})["showing"], nullptr);
  ASSERT_TRUE(AdvanceUntil([&] { return !Shown("SaveMe.savemeObj"); }, 5)) << "the watched video did not continue the run";
  json restore = Get("SaveMe.savepoint")["position"];
  json back = Get("CharInit.playerVehicle")["position"];
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i].get<double>(), restore[i].get<double>(), 1.0) << back;
  EXPECT_TRUE(ObjectShown("MobileControls"));
  EXPECT_EQ(Pref("countForFailLevel2"), 1);
  Do({{"cmd", "prefs.set"}, {"key", "saveplayer"}, {"int", 0}});

  // Falls off the side of the descent: catches 2 to 7 offer the continue, the eighth the skip.
  for (int n = 2; n <= 8; ++n) {
    DropInto({725, 2236, 650}, "SaveMe5");
    EXPECT_EQ(Shown("SaveMe5.savemeObj"), n < 8) << "catch " << n;
    EXPECT_EQ(Shown("SkipLevelManager.videoToSkipLevel2"), n == 8) << "catch " << n;
    if (n < 8) Continue("SaveMe5");
  }
  EXPECT_EQ(Pref("countForFailLevel2"), 0) << "the count starts again";

  ASSERT_TRUE(AdvanceUntil([&] { return Ready(Get("PluginManager.LoadedRewardedAd")); }));
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "SkipLevel2Btn"}})["ok"], true);
  ASSERT_FALSE(Do({{"cmd", "ad"}})["showing"].is_null());
  Do({{"cmd", "ad"}, {"action", "finish"}});
  ASSERT_TRUE(AdvanceUntil([&] { return Pref("isSkippedLevel2") == 1; }, 5));
  Do({{"cmd", "frames"}, {"n", 3}});
  json scene = Do({{"cmd", "scene"}});
  EXPECT_EQ(scene["scene"], "GamePlay");
  EXPECT_EQ(scene["history"].back(), "GamePlay");
  EXPECT_EQ(Pref("TotalRampsUnlocked"), 3);
  EXPECT_EQ(Pref("SelectedRamp"), 3);
  EXPECT_TRUE(ObjectShown("Ramp3")) << "the run starts on the newest ramp";
}

}  // namespace
