// Rewarded videos and interstitials in the real game, driven through the automation driver,
// with the ad networks answered as the services server tells the local ad service.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "services_server.h"
#include "support/game_process.h"

using nlohmann::json;

namespace {

class AdsDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    game = std::make_unique<GameProcess>(
        std::vector<std::string>{"--headless", "--automation", "--data-dir", data.path(), "--services", server.BaseURL()});
    // The start-up menu ad is closed as soon as it shows.
    ASSERT_TRUE(AdvanceUntil([&] {
      if (!Do({{"cmd", "ad"}})["showing"].is_null()) Do({{"cmd", "ad"}, {"action", "close"}});
      return Do({{"cmd", "scene"}})["scene"] == "Login";
    }));
    for (auto [key, value] : {std::pair<const char*, int>{"IsTutorialDone", 1}, {"SelectedChar", 1}, {"SelectedRamp", 1},
                              {"TotalRampsUnlocked", 1}, {"VehicleClassSelected", 1}, {"CharToInstPos", 1},
                              {"VudozUdopAvailCash", 0}})
      ASSERT_EQ(Do({{"cmd", "prefs.set"}, {"key", key}, {"int", value}})["ok"], true);
    ASSERT_EQ(Do({{"cmd", "load"}, {"scene", "GamePlay"}})["ok"], true);
  }
  void TearDown() override {
    Do({{"cmd", "quit"}});
    EXPECT_EQ(game->Wait(), 0);
  }

  json Do(const json& request) { return game->Send(request); }
  json Get(const std::string& target) { return Do({{"cmd", "get"}, {"target", target}})["value"]; }
  int Cash() { return Do({{"cmd", "prefs.get"}, {"key", "VudozUdopAvailCash"}})["value"].get<int>(); }
  json Showing() { return Do({{"cmd", "ad"}})["showing"]; }
  // Runs frames until `done`, letting real time pass for the services server.
  template <class F> bool AdvanceUntil(F done, double seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Do({{"cmd", "frames"}, {"n", 5}});
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // A slot holding a network's ad (ENGINEADS 1 to APPLOVIN 6).
  static bool Ready(const json& slot) { return slot.is_number() && slot.get<int>() >= 1 && slot.get<int>() <= 6; }
  void OpenFailedPage() {
    ASSERT_EQ(Do({{"cmd", "call"}, {"target", "NewLfManager.ShowLF"}})["ok"], true);
    Do({{"cmd", "advance"}, {"seconds", 2.5}});  // the page's buttons arrive with its animation
  }

  ServicesServer server{{JEXARO_SOURCE_DIR "/tools/data", std::nullopt}};
  TempDir data;
  std::unique_ptr<GameProcess> game;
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

TEST_F(AdsDriverTest, TheFailedPagesInterstitialWaitsItsDelayAndIsHeldWhileThePauseLasts) {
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
