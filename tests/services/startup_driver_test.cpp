// The real game, headless under the automation driver, beside the services server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "services/services_test_bed.h"
#include "services_server.h"
#include "support/game_process.h"

using nlohmann::json;

namespace {

// The cloud-save path of the start-up writes its steps to the error log.
const std::vector<std::string> kCloudSaveLog = {"Authentication::::", "Login Success", "Local Data::::", "Cloud Data::::"};

// Runs frames until the game shows `scene`, letting real time pass for the network. An ad that
// shows on the way is closed, as a player would, and kept in `adsSeen`.
json AdvanceUntilScene(GameProcess& game, const std::string& scene, json* adsSeen = nullptr) {
  // Holds the last answer to the scene command and is what the caller gets: null if the game
  // stopped answering, or some other scene if the 30 seconds ran out. Callers therefore check the
  // scene themselves.
  json answer;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    answer = game.Send({{"cmd", "scene"}});
    // A null answer ends the loop at once, since a game that no longer answers would only use up
    // the time.
    if (answer.is_null() || answer["scene"] == scene) break;
    json ad = game.Send({{"cmd", "ad"}})["showing"];
    if (!ad.is_null()) {
      // The ad is noted together with the scene it covered before it is closed, since "showing" no
      // longer holds it afterwards.
      if (adsSeen) adsSeen->push_back({{"ad", ad}, {"scene", answer["scene"]}});
      game.Send({{"cmd", "ad"}, {"action", "close"}});
    }
    // Frames run in small batches with a short sleep between them; without the sleep, headless
    // frames could race ahead of the server's answers.
    game.Send({{"cmd", "frames"}, {"n", 5}});
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return answer;
}

TEST(StartupDriverTest, OnlineRunReachesTheMenuByWayOfBaseSceneAndTheLogin) {
  // Declared before the game, so it is destroyed after it and stays up for as long as the game
  // runs.
  ServicesServer server({JEXARO_SOURCE_DIR "/tools/data", std::nullopt});
  ASSERT_TRUE(server.Start());
  TempDir data;
  GameProcess game({"--headless", "--automation", "--data-dir", data.path(), "--services", server.BaseURL()});
  // It has to start as an empty array: a json left null would not compare equal to the empty array
  // expected below.
  json adsSeen = json::array();
  ASSERT_EQ(AdvanceUntilScene(game, "Login", &adsSeen)["scene"], "Login");
  // The road stops at the login until a choice is made, so the click is needed before waiting for
  // the menu.
  EXPECT_EQ(game.Send({{"cmd", "click"}, {"name", "Guest"}})["ok"], true);
  json answer = AdvanceUntilScene(game, "Menu");
  ASSERT_FALSE(answer.is_null());
  EXPECT_EQ(answer["scene"], "Menu");
  EXPECT_EQ(answer["history"], json::array({"Startup", "BaseScene", "Login", "Menu"}));
  // A new player meets no ad before the tutorial is done: not even the start-up menu ad.
  EXPECT_EQ(adsSeen, json::array());
  EXPECT_EQ(game.Send({{"cmd", "get"}, {"target", "PluginManager.isInternetAvailable"}})["value"], true);
  EXPECT_EQ(game.Send({{"cmd", "get"}, {"target", "ServerDataHandler.isInitilized"}})["value"], true);
  EXPECT_EQ(game.Send({{"cmd", "get"}, {"target", "NativeFunctionalities.webViewPage"}})["value"],
            server.BaseURL() + "/exit/index.html");
  // The listed cloud-save lines are expected in the error log; any other error fails the test.
  EXPECT_EQ(game.UnexpectedErrors(kCloudSaveLog), std::vector<std::string>{});
  EXPECT_EQ(game.Send({{"cmd", "quit"}})["ok"], true);
  // Waiting for the process to end gives its exit code, and the saved file is looked for only
  // after that.
  EXPECT_EQ(game.Wait(), 0);
  EXPECT_TRUE(std::filesystem::exists(data.path() + "/GameData.dat"));
}

TEST(StartupDriverTest, WithTheServerStoppedTheRunGoesStraightToTheMenu) {
  TempDir data;
  std::string stopped = "http://127.0.0.1:" + std::to_string(ClosedPort());
  // The address is given through the environment here, not through --services as in the other
  // tests.
  GameProcess game({"--headless", "--automation", "--data-dir", data.path()}, {"JEXARO_SERVICES_URL=" + stopped});
  ASSERT_EQ(AdvanceUntilScene(game, "Login")["scene"], "Login");
  EXPECT_EQ(game.Send({{"cmd", "click"}, {"name", "Guest"}})["ok"], true);
  json answer = AdvanceUntilScene(game, "Menu");
  ASSERT_FALSE(answer.is_null());
  // BaseScene is missing from the history: with the connectivity check failed, the road goes from
  // Startup directly to the login.
  EXPECT_EQ(answer["history"], json::array({"Startup", "Login", "Menu"}));
  EXPECT_EQ(game.Send({{"cmd", "get"}, {"target", "PluginManager.isInternetAvailable"}})["value"], false);
  EXPECT_EQ(game.Send({{"cmd", "call"}, {"target", "GameDataHandler.isRated"}})["result"], false);
  EXPECT_EQ(game.UnexpectedErrors(kCloudSaveLog), std::vector<std::string>{});
  EXPECT_EQ(game.Send({{"cmd", "quit"}})["ok"], true);
  EXPECT_EQ(game.Wait(), 0);
}

TEST(StartupDriverTest, TheUpdateDialogIsAnsweredThroughTheDriver) {
  TempDir served;
  // The whole data folder is copied so that BaseData.json can be replaced without touching the
  // source tree.
  std::filesystem::copy(JEXARO_SOURCE_DIR "/tools/data", served.path(), std::filesystem::copy_options::recursive);
  // Version 9.0.0 is set for both processor families, so the dialog is due whichever of the two
  // the test runs on.
  std::ofstream(served.path() + "/config/BaseData.json", std::ios::trunc)
      << R"({"MenuAds": [2, 0], "version": {"armv7": "9.0.0", "x86": "9.0.0"}})";
  ServicesServer server({served.path(), std::nullopt});
  ASSERT_TRUE(server.Start());
  TempDir data;
  GameProcess game({"--headless", "--automation", "--data-dir", data.path(), "--services", server.BaseURL()});
  // Only x86 and ARM machines are asked for a version.
  std::string arch = game.Send({{"cmd", "call"}, {"target", "VelmoraLibHandler_Velmora.GetArchitecture"}})["result"];
  if (arch != "X86" && arch != "ARM") GTEST_SKIP() << "processor " << arch << " is not version-checked";

  json found;
  // At most 2000 rounds of 5 frames, or 10000 frames, are run. The null check comes first because
  // nothing has been looked up before the first round.
  for (int i = 0; i < 2000 && (found.is_null() || found["objects"].empty()); ++i) {
    game.Send({{"cmd", "frames"}, {"n", 5}});
    found = game.Send({{"cmd", "find"}, {"component", "NativeAlertDialog"}});
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // If the dialog never appeared, the test stops here instead of clicking a button that doesn't
  // exist.
  ASSERT_FALSE(found["objects"].empty());
  EXPECT_EQ(game.Send({{"cmd", "get"}, {"target", "NativeAlertDialog.message"}})["value"],
            "Please Update The Game To Latest Version!!!");
  // Declining must not block the game: the history below shows the road going on through BaseScene
  // to the login.
  EXPECT_EQ(game.Send({{"cmd", "click"}, {"name", "NativeDialogNo"}})["ok"], true);
  json answer = AdvanceUntilScene(game, "Login");
  EXPECT_EQ(answer["history"], json::array({"Startup", "BaseScene", "Login"}));
  EXPECT_EQ(game.UnexpectedErrors(kCloudSaveLog), std::vector<std::string>{});
  game.Send({{"cmd", "quit"}});
  EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
