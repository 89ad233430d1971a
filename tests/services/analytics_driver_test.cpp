// The real game under the automation driver: a cleared ramp's events outlive a kill and reach the
// services server's collector and its page.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/http/http_client.h"
#include "services/services_test_bed.h"
#include "services_server.h"
#include "support/game_process.h"

using nlohmann::json;

namespace {

// Plays one game across two processes that share a data folder, and looks at what the services
// server gets. The first process is pointed at a closed port, so its events stay on disk when it
// is killed; the second starts on the same folder with a live server and has to deliver them.
// AdvanceUntil steps the game over the driver while a condition is polled, and Collected is the
// usual condition, reading the collector inside the test's own process. The order matters: the
// server starts only after the first game is gone.
bool AdvanceUntil(GameProcess& game, const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    // A null reply ends the wait at once, without using up the thirty seconds.
    if (game.Send({{"cmd", "frames"}, {"n", 5}}).is_null()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Asked once more after the loop, so a condition met by the last step still counts. It also
  // means done runs again after it has succeeded and must bear repeating.
  return done();
}

bool Collected(ServicesServer& server, const std::string& sink, const std::string& name) {
  for (const auto& e : server.collector().Events(sink))
    if (e.name == name) return true;
  return false;
}

TEST(AnalyticsDriverTest, AClearedRampsEventsSurviveAKillAndReachTheCollector) {
  TempDir data;
  {
    // No server: the events wait in the data folder, and the process is killed before any upload.
    std::string stopped = "http://127.0.0.1:" + std::to_string(ClosedPort());
    GameProcess game({"--headless", "--automation", "--data-dir", data.path(), "--services", stopped});
    ASSERT_TRUE(AdvanceUntil(game, [&] { return game.Send({{"cmd", "scene"}})["scene"] == "Login"; }));
    game.Send({{"cmd", "load"}, {"scene", "GamePlay"}});
    game.Send({{"cmd", "frames"}, {"n", 10}});
    // Marks the end of the log, so events from start-up and scene loading stay out of the
    // comparison below.
    std::size_t since = game.Send({{"cmd", "events"}})["next"];
    ASSERT_EQ(game.Send({{"cmd", "call"}, {"target", "NewLcManager.ShowLC"}})["ok"], true);
    ASSERT_EQ(game.Send({{"cmd", "call"}, {"target", "NewLcManager.ShowFinalLc"}})["ok"], true);
    ASSERT_EQ(game.Send({{"cmd", "call"}, {"target", "PluginManager.ShowLevelCompletedInterstitialAd"}})["ok"], true);
    json events = game.Send({{"cmd", "events"}, {"since", since}})["events"];
    std::vector<std::string> seen;
    for (const json& e : events) seen.push_back(e["sdk"].get<std::string>() + " " + e["name"].get<std::string>());
    // The order is part of the check: Ramp1 goes to GameAnalytics alone, and Level_Completed then
    // goes to three sinks.
    EXPECT_EQ(seen, (std::vector<std::string>{"GameAnalytics Ramp1", "Crashlytics Level_Completed",
                                              "EngineAnalytics Level_Completed", "GameAnalytics Level_Completed"}))
        << events << " (offline, Facebook is never initialized)";
  }  // SIGKILL
  ASSERT_TRUE(std::filesystem::exists(data.path() + "/analytics/GameAnalytics.jsonl"));

  ServicesServer server({JEXARO_SOURCE_DIR "/tools/data", std::nullopt});
  ASSERT_TRUE(server.Start());
  GameProcess again({"--headless", "--automation", "--data-dir", data.path(), "--services", server.BaseURL()});
  ASSERT_TRUE(AdvanceUntil(again, [&] { return Collected(server, "GameAnalytics", "Ramp1"); }));
  EXPECT_TRUE(Collected(server, "Crashlytics", "Level_Completed"));
  EXPECT_TRUE(Collected(server, "EngineAnalytics", "Level_Completed"));
  // Ramp1 and Level_Completed make two; an event sent again after the restart would make three.
  EXPECT_EQ(server.collector().Events("GameAnalytics").size(), 2u) << "each event once";

  // Online, the façade has started Facebook, so a page now reaches all four sinks. (The start-up
  // menu ad holds "BaseScene" until it is closed.)
  ASSERT_TRUE(AdvanceUntil(again, [&] {
    // Sent on every poll because the ad may come up at any of them; the reply is ignored, as there
    // may be nothing to close yet.
    again.Send({{"cmd", "ad"}, {"action", "close"}});
    return again.Send({{"cmd", "scene"}})["scene"] == "Login";
  }));
  again.Send({{"cmd", "call"}, {"target", "PluginManager.ShowLevelFailedInterstitialAd"}});
  ASSERT_TRUE(AdvanceUntil(again, [&] { return Collected(server, "Facebook", "Level_Failed"); }));

  auto page = HttpClient::Get(server.BaseURL() + "/analytics");
  while (!page->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The cells are sink, event name and count, so the 1 also shows that the restart did not double
  // the event.
  EXPECT_NE(page->text().find("<td>GameAnalytics</td><td>Ramp1</td><td>1</td>"), std::string::npos) << page->text();
  EXPECT_NE(page->text().find("<td>Facebook</td><td>Level_Failed</td><td>1</td>"), std::string::npos);
  again.Send({{"cmd", "quit"}});
  EXPECT_EQ(again.Wait(), 0);
}

}  // namespace
