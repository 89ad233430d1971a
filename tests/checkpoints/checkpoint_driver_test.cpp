// The checkpoints in the real game through the automation driver, with the services server
// answering the rewarded videos. Ramp 2: a dropped vehicle is caught and a watched video puts it
// back at the restore point; the eighth catch opens the level's skip offer, whose video starts the
// newest ramp. Ramps 4 and 6: a vehicle falling where a missed jump or a fall off the side goes
// is caught, and the vehicle put back stays on the deck; eight catches on ramp 4 offer level 4's
// skip.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "support/services_run_fixture.h"

using nlohmann::json;

namespace {

class CheckpointRun : public ServicesRunTest {
 protected:
  void StartOn(int ramp) {
    StartRun({{"IsTutorialDone", 1}, {"SelectedChar", 1}, {"SelectedRamp", ramp}, {"TotalRampsUnlocked", ramp},
              {"VehicleClassSelected", 1}, {"CharToInstPos", 1}});
  }
  // The autopilot walks to the vehicle and starts the drive; then the test has the wheel.
  void TakeTheWheel() {
    ASSERT_EQ(Do({{"cmd", "autopilot"}, {"on", true}})["ok"], true);
    ASSERT_TRUE(AdvanceUntil([&] { return Get("CharInit.playerVehicle").is_object(); }, 60)) << "the drive never started";
    Do({{"cmd", "autopilot"}, {"on", false}});
    vehicle = Get("CharInit.playerVehicle")["name"].get<std::string>();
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

class CheckpointDriverTest : public CheckpointRun {
 protected:
  void SetUp() override { StartOn(2); }
};

TEST_F(CheckpointDriverTest, ACaughtVehicleComesBackForAVideoAndTheEighthCatchOffersTheSkip) {
  Do({{"cmd", "call"}, {"target", "PluginManager.RequestRewardedVideoAd"}});
  TakeTheWheel();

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

// Where a vehicle goes when it misses a jump or leaves the road, on a ramp whose own line no
// longer passes ramp 1's places, and the restore point both checkpoints put it back to: on the
// straight of the descent, `slope` degrees downhill, which rises from z 504.33 at height 2352.83.
struct FallCase {
  const char* member;
  const char* where;
  double drop[3];  // let go from here
};
struct RampCheckpoints {
  int ramp;
  std::vector<FallCase> falls;
  double restore[3];
  double slope;
};

void PrintTo(const RampCheckpoints& c, std::ostream* os) { *os << "Ramp" << c.ramp; }

const RampCheckpoints kRamps[] = {
    {4,
     {{"SaveMe1", "short of the landing", {772.6, 2240.9, 835.8}},
      {"SaveMe2", "off the outside of the banked turn", {661.2, 2288.5, 644.1}}},
     {681, 2329.48, 564.6},
     22},
    {6,
     {{"SaveMe4", "short of the second landing", {681, 2240.7, 1016.4}},
      {"SaveMe8", "off the side of the descent", {656, 2302.9, 610.2}},
      {"SaveMe8", "short of the first landing", {681, 2279.2, 751.7}}},
     {681, 2336.24, 545.76},
     23},
};

class RampCheckpointsTest : public CheckpointRun, public ::testing::WithParamInterface<RampCheckpoints> {
 protected:
  void SetUp() override { StartOn(GetParam().ramp); }
  // The height of the descent's straight under `z`.
  double Deck(double z) const { return 2352.83 - (z - 504.33) * std::tan(GetParam().slope * M_PI / 180); }
};

TEST_P(RampCheckpointsTest, AFallIsCaughtAndTheVehicleComesBackOnTheDeck) {
  const RampCheckpoints& c = GetParam();
  TakeTheWheel();
  for (const FallCase& fall : c.falls) {
    SCOPED_TRACE(std::string(fall.member) + " " + fall.where);
    DropInto({fall.drop[0], fall.drop[1], fall.drop[2]}, fall.member);
    EXPECT_TRUE(Shown(std::string(fall.member) + ".savemeObj"));
    EXPECT_EQ(Pref("IsFailed"), 0) << "the checkpoint catches the fall before a fail zone ends the run";
    Continue(fall.member);
    Do({{"cmd", "advance"}, {"seconds", 0.1}});
    json back = Get("CharInit.playerVehicle")["position"];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i].get<double>(), c.restore[i], 1.0) << back;
    // Left to itself it rolls down the deck, facing down it, and nothing catches it.
    Do({{"cmd", "advance"}, {"seconds", 3}});
    json later = Get("CharInit.playerVehicle")["position"];
    double x = later[0].get<double>(), y = later[1].get<double>(), z = later[2].get<double>();
    EXPECT_NEAR(x, 681, 6) << later;
    EXPECT_GT(z, c.restore[2] - 1) << later;
    EXPECT_LT(z, c.restore[2] + 60) << later;
    EXPECT_NEAR(y, Deck(z) + 0.8, 1.5) << "on the deck " << later;
    EXPECT_EQ(Pref("saveplayer"), 0);
    EXPECT_EQ(Pref("IsFailed"), 0);
  }
}

TEST_F(CheckpointRun, EightCatchesOnRampFourOfferTheSkipOfLevelFour) {
  StartOn(4);
  TakeTheWheel();
  for (int n = 1; n <= 8; ++n) {
    const char* member = n % 2 ? "SaveMe1" : "SaveMe2";
    DropInto(n % 2 ? json{772.6, 2240.9, 835.8} : json{661.2, 2288.5, 644.1}, member);
    EXPECT_EQ(Pref("countForFailLevel4"), n < 8 ? n : 0) << "catch " << n;
    EXPECT_EQ(Shown(std::string(member) + ".savemeObj"), n < 8) << "catch " << n;
    EXPECT_EQ(Shown("SkipLevelManager.videoToSkipLevel4"), n == 8) << "catch " << n;
    if (n < 8) Continue(member);
  }
}

INSTANTIATE_TEST_SUITE_P(Ramps, RampCheckpointsTest, ::testing::ValuesIn(kRamps),
                         [](const ::testing::TestParamInfo<RampCheckpoints>& info) { return "Ramp" + std::to_string(info.param.ramp); });

}  // namespace
