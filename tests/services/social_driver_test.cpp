// The login screen, the Play Games leaderboard and the exit page through the automation driver,
// beside the services server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "services_server.h"
#include "support/game_process.h"

using nlohmann::json;

namespace {

// The game is driven only through JSON commands and their answers, while the server runs inside
// the test. The tests therefore see what the driver reports and never touch the game's objects.
class SocialDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    // The game gets the server's address on its command line, so the server must be started first.
    game = std::make_unique<GameProcess>(
        std::vector<std::string>{"--headless", "--automation", "--data-dir", data.path(), "--services", server.BaseURL()});
  }

  json Do(const json& request) { return game->Send(request); }
  // Runs frames, letting real time pass for the network, until `done` holds (30 s at most).
  // Ads (the start-up menu ad among them) are closed as soon as they show.
  template <class F> bool Until(F done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      // Without an action the "ad" command only asks what is showing; the second call closes it.
      if (!Do({{"cmd", "ad"}})["showing"].is_null()) Do({{"cmd", "ad"}, {"action", "close"}});
      // A null answer ends the wait at once instead of letting the 30 s run out.
      if (Do({{"cmd", "frames"}, {"n", 5}}).is_null()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  bool InScene(const std::string& scene) { return Do({{"cmd", "scene"}})["scene"] == scene; }
  json Find(const std::string& name) { return Do({{"cmd", "find"}, {"name", name}})["objects"]; }
  std::string TextOf(const std::string& name) {
    json found = Find(name);
    // Takes the first object of that name. A missing object gives the same empty text as one
    // without a caption.
    return found.empty() ? "" : found[0].value("text", "");
  }
  // A button's caption, its child "Text".
  std::string CaptionOf(const std::string& button) {
    for (const json& o : Find("Text")) {
      std::string path = o["path"];
      // Compares the end of the path with the button's name plus "/Text", which is 5 characters:
      // for "WebLink1" the last 8 + 5 = 13. The size check comes first because the unsigned
      // subtraction would otherwise wrap on a shorter path.
      if (path.size() > button.size() + 5 && path.compare(path.size() - button.size() - 5, std::string::npos, button + "/Text") == 0)
        return o.value("text", "");
    }
    return "";
  }
  // Returns void because the ASSERT macros require it. A failure leaves only this helper, and the
  // calling test goes on to its own checks.
  void LoginWith(const std::string& button) {
    ASSERT_TRUE(Until([&] { return InScene("Login"); }));
    ASSERT_EQ(Do({{"cmd", "click"}, {"name", button}})["ok"], true);
    ASSERT_TRUE(Until([&] { return InScene("Menu"); }));
  }

  ServicesServer server{{JEXARO_SOURCE_DIR "/tools/data", std::nullopt}};
  TempDir data;
  // Declared last and so destroyed first, before the data folder and the server it was started
  // with.
  std::unique_ptr<GameProcess> game;
};

TEST_F(SocialDriverTest, AFacebookLoginGreetsThePlayerByNameOnTheMenu) {
  LoginWith("Facebook");
  EXPECT_EQ(TextOf("PlayerName"), "Alex Rider");
  EXPECT_EQ(Do({{"cmd", "prefs.get"}, {"key", "player_name"}})["value"], "Alex Rider");
  // Facebook is stored as 1; the in-process login tests expect 2 for Twitter.
  EXPECT_EQ(Do({{"cmd", "prefs.get"}, {"key", "login_page_authetication_type"}})["value"], 1);
  json history = Do({{"cmd", "scene"}})["history"];
  EXPECT_EQ(history, json::array({"Startup", "BaseScene", "Login", "Menu"}));
}

TEST_F(SocialDriverTest, ARefusedTwitterLoginStaysOnTheLoginScreen) {
  // The answer has to be set before the click that asks for it.
  ASSERT_EQ(Do({{"cmd", "set"}, {"target", "TwitterKit.answer"}, {"value", "refuse"}})["ok"], true);
  ASSERT_TRUE(Until([&] { return InScene("Login"); }));
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "Twitter"}})["ok"], true);
  // Gives the refusal time to take effect; checked at once, the scene would be Login in either
  // case.
  Do({{"cmd", "frames"}, {"n", 30}});
  EXPECT_TRUE(InScene("Login"));
  EXPECT_EQ(Do({{"cmd", "prefs.get"}, {"key", "player_name"}})["exists"], false);
}

TEST_F(SocialDriverTest, AClearedRampPutsThePlayerOnTheLeaderboardScreen) {
  // The account chosen here is the name looked for in the leaderboard row at the end.
  ASSERT_EQ(Do({{"cmd", "set"}, {"target", "PlayGamesPlatform.account"}, {"value", "ramp.racer"}})["ok"], true);
  LoginWith("Guest");
  // The cash starts at 0, so the amount read after the ramp is what this run earned and can be
  // compared with the score.
  for (auto [key, value] : {std::pair<const char*, int>{"IsTutorialDone", 1}, {"SelectedChar", 1}, {"SelectedRamp", 1},
                            {"TotalRampsUnlocked", 1}, {"VehicleClassSelected", 1}, {"CharToInstPos", 1},
                            {"VudozUdopAvailCash", 0}})
    ASSERT_EQ(Do({{"cmd", "prefs.set"}, {"key", key}, {"int", value}})["ok"], true);
  ASSERT_EQ(Do({{"cmd", "load"}, {"scene", "GamePlay"}})["ok"], true);
  ASSERT_EQ(Do({{"cmd", "autopilot"}, {"on", true}})["ok"], true);
  auto shown = [&](const std::string& target) {
    json v = Do({{"cmd", "get"}, {"target", target}})["value"];
    // An answer that is not an object counts as not shown, so polling may start before the target
    // exists.
    return v.is_object() && v["activeInHierarchy"] == true;
  };
  bool cleared = false;
  // At most 90 / 0.5 = 180 steps, ending early once the level-clear panel is active.
  for (double t = 0; t < 90 && !cleared; t += 0.5) {
    Do({{"cmd", "advance"}, {"seconds", 0.5}});
    if (!Do({{"cmd", "ad"}})["showing"].is_null()) Do({{"cmd", "ad"}, {"action", "close"}});
    cleared = shown("NewLcManager.levelClearObj");
  }
  ASSERT_TRUE(cleared) << "the autopilot never cleared the ramp";
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "levelClearNoThanks"}})["ok"], true);
  int cash = Do({{"cmd", "prefs.get"}, {"key", "VudozUdopAvailCash"}})["value"];
  ASSERT_GT(cash, 0);

  // The score reaches the server in the background; the board is read when it is opened.
  std::string row;
  ASSERT_TRUE(Until([&] {
    // The board is opened again only while it is absent or empty, since an open one would not pick
    // up a score that arrives later.
    if (Find("PlayGamesScreen").empty() || TextOf("Row1") == "No scores yet") {
      Do({{"cmd", "call"}, {"target", "PluginManager.ShowLeaderboard"}});
      Do({{"cmd", "frames"}, {"n", 10}});
    }
    row = TextOf("Row1");
    return row.find("ramp.racer") != std::string::npos;
  })) << row;
  // The expected score is the cash the ramp paid, and the row must be marked as the player's own.
  EXPECT_EQ(row, "#1  ramp.racer  " + std::to_string(cash) + "  (you)");
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "PlayGamesClose"}})["ok"], true);
  Do({{"cmd", "frames"}, {"n", 2}});
  EXPECT_TRUE(Find("PlayGamesScreen").empty());
}

TEST_F(SocialDriverTest, TheBackKeyOnlineShowsTheExitPageAndCloseQuitsWithTheRecordWritten) {
  // The login screen has no back of its own: the back key is the services layer's.
  ASSERT_TRUE(Until([&] { return InScene("Login"); }));
  // Removes a record written earlier, so the file read at the end can only have come from
  // quitting.
  std::filesystem::remove(data.path() + "/GameData.dat");
  Do({{"cmd", "input"}, {"key", "Escape"}, {"down", true}});
  // The key is held for one frame before it is released, so that the game gets a frame in which it
  // is down.
  Do({{"cmd", "frames"}, {"n", 1}});
  Do({{"cmd", "input"}, {"key", "Escape"}, {"down", false}});
  ASSERT_TRUE(Until([&] { return !Find("NativeWebView").empty(); }));
  bool titled = false;
  // Several objects may be called "Title"; the full path picks the one on the exit page.
  for (const json& o : Find("Title")) titled |= o["path"] == "NativeWebView/Backdrop/Page/Title" && o["text"] == "Leaving so soon?";
  EXPECT_TRUE(titled) << Find("Title");
  EXPECT_EQ(Do({{"cmd", "get"}, {"target", "VelmoraLibHandler_Velmora.isWebViewShown"}})["value"], true);
  // The page's links, in its order: three games, rate, keep playing, quit.
  EXPECT_EQ(CaptionOf("WebLink1"), "Mega Ramp");
  // Three games, rate, keep playing and quit make 3 + 1 + 1 + 1 = 6, so quit is the sixth link.
  EXPECT_EQ(CaptionOf("WebLink6"), "Quit");
  ASSERT_EQ(Do({{"cmd", "click"}, {"name", "WebLink1"}})["ok"], true);
  json urls = Do({{"cmd", "get"}, {"target", "NativeFunctionalities.openedURLs"}})["value"];
  EXPECT_EQ(urls.back(), "market://details?id=com.velmora.megaramp");

  json answer = Do({{"cmd", "click"}, {"name", "WebLink6"}});
  EXPECT_EQ(answer["ok"], true);
  // Waiting for the process to end comes before reading the record, which may still be unwritten
  // until then. Exit code 0 shows an orderly quit.
  EXPECT_EQ(game->Wait(), 0);
  std::ifstream record(data.path() + "/GameData.dat");
  std::stringstream text;
  text << record.rdbuf();
  // The whole file is compared. The player followed a game link but never rated, so the flag is
  // false.
  EXPECT_EQ(text.str(), R"({"isRated":false})");
}

}  // namespace
