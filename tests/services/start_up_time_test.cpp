// The start-up road against a server that answers late or never, and against documents that
// are too deep to read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/json/json.h"
#include "support/ad_networks.h"
#include "services/internet_handler.h"
#include "services/game_data_handler.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"
#include "services/services_test_bed.h"
#include "support/game_process.h"
#include "support/slow_server.h"

using nlohmann::json;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Deep enough to exhaust the stack of anything that walks the parsed tree.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::vector<std::string> History(std::initializer_list<const char*> scenes) { return {scenes.begin(), scenes.end()}; }

TEST(StartUpTimeTest, TheRoadWaitsOnTheServerForItsAllowanceInAllWhateverTheServerDoes) {
  struct Case {
    const char* name;
    double delay;     // the server's answers come this late (-1: never)
    bool rootAtOnce;  // the connectivity probe is answered at once
    std::vector<std::string> road;
  };
  for (const Case& c : {Case{"accepts and never answers", -1, false, History({"Startup", "Login"})},
                        Case{"answers the probe, never the documents", -1, true, History({"Startup", "BaseScene", "Login"})},
                        Case{"answers every request late", 0.6, true, History({"Startup", "BaseScene", "Login"})}}) {
    SCOPED_TRACE(c.name);
    ServicesTestBed bed;
    SlowServer server(c.delay, c.rootAtOnce);
    bed.StartRoad(server.BaseURL());
    ASSERT_TRUE(PluginManager::Instance);
    EXPECT_EQ(PluginManager::Instance->startUpTimeOut, 10.0f);
    PluginManager::Instance->startUpTimeOut = 1.0f;  // kept short so the test is quick
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login", 8));
    EXPECT_LT(SecondsSince(started), 2.5);
    EXPECT_EQ(SceneManager::History(), c.road);
    if (c.rootAtOnce) {
      ASSERT_TRUE(ServerDataHandler::Instance);
      EXPECT_TRUE(ServerDataHandler::Instance->isInitilized) << "the packaged copies stand in";
    }
  }
}

TEST(StartUpTimeTest, AMenuAdThatNeverAnswersHoldsTheRoadNoLongerThanItsAllowance) {
  ResetAdNetworks();
  ServicesTestBed bed;
  bed.Serve("BaseData", R"({"MenuAds": [2], "InterstitialAds": [2], "AdsDelay": {"AdToAdDelay": 30}})");
  ASSERT_TRUE(bed.StartServer());
  Value config;
  std::string error;
  ASSERT_TRUE(Json::Parse(R"({"admob": {"interstitial": {"answers": false}}})", config, error));
  AdService::Get().Configure(config);
  const float adPatience = PluginManager::StartupAdAnswerTimeout;
  PluginManager::StartupAdAnswerTimeout = 100000;  // only the allowance can end the wait
  bed.StartRoad();
  PluginManager::Instance->startUpTimeOut = 1.0f;
  auto started = std::chrono::steady_clock::now();
  bool left = ServicesTestBed::RunUntil([] { return SceneManager::ActiveSceneName() != "Startup"; }, 8);
  PluginManager::StartupAdAnswerTimeout = adPatience;
  ResetAdNetworks();
  ASSERT_TRUE(left);
  EXPECT_LT(SecondsSince(started), 2.5);
  EXPECT_TRUE(Log::Contains("going on without it"));
}

TEST(StartUpTimeTest, ADocumentNestedTooDeepIsMalformedAndThePackagedCopyStandsIn) {
  ServicesTestBed bed;
  bed.Serve("CommonData", "{\"MoreGames\": " + Nested(200000) + "}");
  bed.Serve("BaseData", R"({"AdsDelay": {"AdToAdDelay": 7}, "MenuAds": [1]})");
  ASSERT_TRUE(bed.StartServer());
  std::size_t since = Log::Count();
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  EXPECT_TRUE(Log::Contains("nested deeper than 64", since));
  ASSERT_TRUE(ServerDataHandler::Instance && ServerDataHandler::Instance->CommonData);
  EXPECT_FALSE(ServerDataHandler::Instance->CommonData->MoreGames.empty()) << "read from the packaged copy";
  EXPECT_EQ(ServerDataHandler::Instance->BaseData->AdsDelay.AdToAdDelay, 7.0f);
}

TEST(StartUpTimeTest, ALocalRecordNestedTooDeepIsSetAsideForAFreshOne) {
  ServicesTestBed bed;
  std::ofstream(bed.GameDataPath()) << "{\"isRated\": " << Nested(200000) << "}";
  bed.StartRoad();  // the server is not running: the offline road reads the local record
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  ASSERT_TRUE(GameDataHandler::Instance && GameDataHandler::Instance->GameData);
  EXPECT_FALSE(GameDataHandler::Instance->GameData->isRated);
  std::ifstream in(bed.GameDataPath());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, R"({"isRated":false})");
}

// A headless game keeps to the wall clock while a request is out: `advance` of N seconds gives
// the server N seconds to answer, as N seconds of play would.
TEST(StartUpTimeTest, AdvanceLetsTheNetworkTakeItsTime) {
  SlowServer server(0.3, false);  // each of the probe and the two documents takes 0.3 s
  TempDir data;
  GameProcess game({"--headless", "--automation", "--data-dir", data.path(), "--services", server.BaseURL()});
  auto started = std::chrono::steady_clock::now();
  json a = game.Send({{"cmd", "advance"}, {"seconds", 3}});
  ASSERT_EQ(a["ok"], true) << a;
  EXPECT_GE(SecondsSince(started), 0.9);
  EXPECT_EQ(game.Send({{"cmd", "get"}, {"target", "PluginManager.isInternetAvailable"}})["value"], true);
  EXPECT_EQ(game.Send({{"cmd", "get"}, {"target", "ServerDataHandler.isInitilized"}})["value"], true);
  a = game.Send({{"cmd", "wait"}, {"scene", "Login"}, {"timeout", 10}});
  EXPECT_EQ(a["ok"], true) << a;
  EXPECT_EQ(game.Send({{"cmd", "scene"}})["history"], json::array({"Startup", "BaseScene", "Login"}));
  game.Send({{"cmd", "quit"}});
  EXPECT_EQ(game.Wait(), 0);
}

// Nothing is in flight while the road waits for an AdMob menu ad that never answers, so the
// driver's frames run as fast as they can; the wait still lasts its time on the wall clock.
TEST(StartUpTimeTest, UnderTheDriverTheMenuAdWaitsOnTheWallClockHoweverFastFramesRun) {
  ServicesTestBed bed;
  bed.Serve("BaseData", R"({"MenuAds": [2], "InterstitialAds": [2], "AdsDelay": {"AdToAdDelay": 30}})");
  bed.ServeFile("adnetworks/config.json", R"({"admob": {"interstitial": {"answers": false}}})");
  ASSERT_TRUE(bed.StartServer());
  TempDir data;
  auto started = std::chrono::steady_clock::now();
  GameProcess game({"--headless", "--automation", "--data-dir", data.path(), "--services", bed.base()});
  json a = game.Send({{"cmd", "wait"}, {"target", "ServerDataHandler.isInitilized"}, {"value", true}, {"timeout", 5}});
  ASSERT_EQ(a["ok"], true) << a;
  a = game.Send({{"cmd", "advance"}, {"seconds", 30}});
  ASSERT_EQ(a["ok"], true) << a;
  if (SecondsSince(started) < 8) {
    EXPECT_EQ(game.Send({{"cmd", "scene"}})["scene"], "Startup") << "30 s of frames spent none of the wall clock's 10";
    json lines = game.Send({{"cmd", "log"}})["lines"];
    for (auto& line : lines) EXPECT_EQ(line["text"].get<std::string>().find("gave no answer"), std::string::npos);
  }
  a = game.Send({{"cmd", "wait"}, {"scene", "BaseScene"}, {"timeout", 20}});
  EXPECT_EQ(a["ok"], true) << a;
  EXPECT_GE(SecondsSince(started), 9.5);
  game.Send({{"cmd", "quit"}});
  EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
