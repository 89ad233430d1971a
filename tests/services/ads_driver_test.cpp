// Rewarded videos and interstitials in the real game, driven through the automation driver,
// with the ad networks answered as the services server tells the local ad service.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/services_run_fixture.h"

using nlohmann::json;

namespace {

class AdsDriverTest : public ServicesRunTest {
 protected:
  void SetUp() override {
    StartRun({{"IsTutorialDone", 1}, {"SelectedChar", 1}, {"SelectedRamp", 1}, {"TotalRampsUnlocked", 1},
              {"VehicleClassSelected", 1}, {"CharToInstPos", 1}, {"VudozUdopAvailCash", 0}},
             /*pastInterstitialGap=*/true);
  }

  int Cash() { return Do({{"cmd", "prefs.get"}, {"key", "VudozUdopAvailCash"}})["value"].get<int>(); }
  json Showing() { return Do({{"cmd", "ad"}})["showing"]; }
  void OpenFailedPage() {
    ASSERT_EQ(Do({{"cmd", "call"}, {"target", "NewLfManager.ShowLF"}})["ok"], true);
    Do({{"cmd", "advance"}, {"seconds", 2.5}});  // the page's buttons arrive with its animation
  }
};

TEST_F(AdsDriverTest, FreeCashOnTheFailedPagePaysAThousandOnlyForAVideoWatchedToItsEnd) {
  Do({{"cmd", "call"}, {"target", "PluginManager.RequestRewardedVideoAd"}});  // as the ramp screen does
  ASSERT_TRUE(AdvanceUntil([&] { return Ready(Get("PluginManager.LoadedRewardedAd")); }));
  OpenFailedPage();
  ASSERT_EQ(Cash(), 500);

  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "FreeCash"}})["ok"], true);
  json ad = Showing();
  ASSERT_FALSE(ad.is_null());
  EXPECT_EQ(ad["kind"], "rewarded");
  ASSERT_EQ(Do({{"cmd", "ad"}, {"action", "finish"}})["showing"], nullptr);
  ASSERT_TRUE(AdvanceUntil([&] { return Cash() == 1500; }, 5));

  // Closed early: nothing.
  ASSERT_TRUE(AdvanceUntil([&] { return Ready(Get("PluginManager.LoadedRewardedAd")); }));
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "FreeCash"}})["ok"], true);
  ASSERT_FALSE(Showing().is_null());
  Do({{"cmd", "ad"}, {"action", "close"}});
  Do({{"cmd", "advance"}, {"seconds", 1}});
  EXPECT_EQ(Cash(), 1500);

  // No network fills: the player is told, and nothing plays.
  ASSERT_TRUE(server.SetAdNetworkConfig(R"({"default": {"fill": false, "loadDelay": 0.2}})"));
  ASSERT_TRUE(AdvanceUntil([&] { return !Ready(Get("PluginManager.LoadedRewardedAd")); }));
  std::size_t toasts = Do({{"cmd", "toasts"}})["next"].get<std::size_t>();
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "FreeCash"}})["ok"], true);
  EXPECT_EQ(Do({{"cmd", "toasts"}, {"since", toasts}})["toasts"], json::array({"No Ads please try later..."}));
  EXPECT_TRUE(Showing().is_null());
  EXPECT_EQ(Cash(), 1500);

  // The driver's own configuration overrides the server's for this run.
  ASSERT_EQ(Do({{"cmd", "ad"}, {"config", {{"default", {{"fill", true}, {"loadDelay", 0}}}}}})["ok"], true);
  ASSERT_TRUE(AdvanceUntil([&] { return Ready(Get("PluginManager.LoadedRewardedAd")); }));
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "FreeCash"}})["ok"], true);
  EXPECT_FALSE(Showing().is_null());
}

TEST_F(AdsDriverTest, TheFailedPagesInterstitialWaitsItsDelayThePauseAndThePagesButtons) {
  Do({{"cmd", "prefs.set"}, {"key", "TotalRampsUnlocked"}, {"int", 2}});  // the first ramp is spared the ad
  Do({{"cmd", "call"}, {"target", "PluginManager.RequestInterstitial"}});
  ASSERT_TRUE(AdvanceUntil([&] { return Ready(Get("PluginManager.LoadedAd")); }));
  ASSERT_EQ(Do({{"cmd", "call"}, {"target", "NewLfManager.ShowLF"}})["ok"], true);
  ASSERT_EQ(Do({{"cmd", "call"}, {"target", "LevelComplete.OnPauseClick"}})["ok"], true);
  Do({{"cmd", "advance"}, {"seconds", 3}});
  EXPECT_TRUE(Showing().is_null()) << "held while the game is paused";
  Do({{"cmd", "call"}, {"target", "LevelComplete.OnPauseClick"}});
  Do({{"cmd", "advance"}, {"seconds", 0.5}});
  EXPECT_TRUE(Showing().is_null()) << "the level-failed delay is a second of play";
  Do({{"cmd", "advance"}, {"seconds", 0.7}});
  EXPECT_TRUE(Showing().is_null()) << "the delay is over, but the page's buttons are still coming in";
  Do({{"cmd", "advance"}, {"seconds", 1.1}});
  json ad = Showing();
  ASSERT_FALSE(ad.is_null());
  EXPECT_EQ(ad["kind"], "interstitial");
  EXPECT_EQ(Get("PluginManager.LoadedAd"), 7) << "the slot is idle again";
  // An interstitial can't be closed at once; the player waits a few seconds.
  EXPECT_EQ(Get("AdOverlay.watched"), false);
  EXPECT_FALSE(Do({{"cmd", "click"}, {"name", "AdClose"}})["ok"].get<bool>());
  Do({{"cmd", "advance"}, {"seconds", 3.1}});
  EXPECT_TRUE(Do({{"cmd", "click"}, {"name", "AdClose"}})["ok"].get<bool>());
  EXPECT_TRUE(Showing().is_null());
}

}  // namespace
