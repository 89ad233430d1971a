// The services server's player data: what a sign-in token reaches, and the requests it refuses.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "services_server.h"
#include "support/game_process.h"

using nlohmann::json;

namespace {

class SocialServiceTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so each one gets its own server object
  // and port.
  void SetUp() override { ASSERT_TRUE(server.Start()); }

  // A new client for each request means no connection is carried over; the token in the header is
  // all that tells the players apart.
  httplib::Client Client() { return httplib::Client("127.0.0.1", server.port()); }
  httplib::Headers Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

  // An empty string stands for a refused sign-in as well as for no answer, so callers check it
  // before relying on the token.
  std::string SignIn(const std::string& account, const std::string& secret) {
    auto res = Client().Post("/playgames/signin", json{{"account", account}, {"secret", secret}}.dump(), "application/json");
    if (!res || res->status != 200) return "";
    return json::parse(res->body)["token"];
  }
  httplib::Result PutSave(const std::string& token, const std::string& body, const std::string& name = "GameName") {
    return Client().Put("/playgames/savedgames/" + name, Bearer(token), body, "text/plain");
  }
  httplib::Result GetSave(const std::string& token) { return Client().Get("/playgames/savedgames/GameName", Bearer(token)); }
  httplib::Result Post(const std::string& token, const std::string& path, const std::string& body) {
    return Client().Post(path, Bearer(token), body, "application/json");
  }
  // Returns the scores of the first board listed, as seen by the token's owner. Without a 200
  // answer it returns a null json, whose size is 0, so a check for two rows fails cleanly.
  json Board(const std::string& token) {
    auto res = Client().Get("/playgames/leaderboards", Bearer(token));
    return res && res->status == 200 ? json::parse(res->body)["leaderboards"][0]["scores"] : json();
  }

  ServicesServer server{{JEXARO_SOURCE_DIR "/tools/data", std::nullopt}};
  // The secrets are 20 and 21 characters long, inside the 16 to 128 that sign-in accepts, and they
  // differ so that one can be tried on the other's account.
  const std::string secretA = "first-players-secret", secretB = "second-players-secret";
};

TEST_F(SocialServiceTest, ASecondPlayersTokenReachesOnlyTheSecondPlayersData) {
  std::string first = SignIn("first.player", secretA), second = SignIn("second.player", secretB);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);

  // Both players save under the same name, GameName, so only the token can keep the two saves
  // apart.
  ASSERT_EQ(PutSave(first, R"({"isRated":true})")->status, 204);
  // The second token reads its own (empty) saved game and overwrites only its own.
  EXPECT_EQ(GetSave(second)->body, "");
  ASSERT_EQ(PutSave(second, R"({"isRated":false})")->status, 204);
  EXPECT_EQ(GetSave(first)->body, R"({"isRated":true})");
  EXPECT_EQ(GetSave(second)->body, R"({"isRated":false})");

  // A score posted with the second token is the second player's, whatever the body claims.
  ASSERT_EQ(Post(first, "/playgames/leaderboards/CgkIjexaro_leaderboard_cash", R"({"score": 100})")->status, 200);
  // The body names another player and account; the row below must still appear under
  // second.player, with the posted 5000.
  ASSERT_EQ(Post(second, "/playgames/leaderboards/CgkIjexaro_leaderboard_cash",
                 R"({"score": 5000, "player": "p1", "account": "first.player"})")
                ->status,
            200);
  // The board is read with the first player's token. Rows run from the highest score down, so 5000
  // comes before 100, and "self" is true only on the row of the player who asks.
  json board = Board(first);
  ASSERT_EQ(board.size(), 2u);
  EXPECT_EQ(board[0]["name"], "second.player");
  EXPECT_EQ(board[0]["score"], 5000);
  EXPECT_EQ(board[0]["self"], false);
  EXPECT_EQ(board[1]["name"], "first.player");
  EXPECT_EQ(board[1]["score"], 100);
  EXPECT_EQ(board[1]["self"], true);

  // The account can't be taken over without its secret, nor reached without a live token.
  auto res = Client().Post("/playgames/signin", json{{"account", "first.player"}, {"secret", secretB}}.dump(), "application/json");
  ASSERT_TRUE(res);
  // A known account with the wrong secret is refused with 403, while a missing or dead token gives
  // 401 in the checks below.
  EXPECT_EQ(res->status, 403);
  // Three ways of having no live token are tried: an empty one, an invented one, and no
  // Authorization header at all.
  EXPECT_EQ(GetSave("")->status, 401);
  EXPECT_EQ(GetSave("0123456789abcdef")->status, 401);
  EXPECT_EQ(Client().Get("/playgames/savedgames/GameName")->status, 401);
  // Signing out ends the token itself, so the same string that worked above is now refused. The
  // saved game outlives it.
  ASSERT_EQ(Post(first, "/playgames/signout", "")->status, 204);
  EXPECT_EQ(GetSave(first)->status, 401);
  // Signing in again finds the same player and the same saved game.
  EXPECT_EQ(GetSave(SignIn("first.player", secretA))->body, R"({"isRated":true})");
  // A social login's token is not a Play Games sign-in.
  auto social = Client().Post("/social/facebook/login", R"({"account":"jexaro.player"})", "application/json");
  ASSERT_EQ(social->status, 200);
  // The social login succeeds and returns a token, but the saved games must not accept it.
  EXPECT_EQ(GetSave(json::parse(social->body)["token"])->status, 401);
}

TEST_F(SocialServiceTest, BadRequestsAreRefusedWithAReason) {
  std::string token = SignIn("some.player", secretA);
  ASSERT_FALSE(token.empty());
  const std::string board = "/playgames/leaderboards/CgkIjexaro_leaderboard_cash";
  const std::string achievement = "/playgames/achievements/CgkIjexaro_ach_ramps3";
  // Each case holds its request as a function, so nothing is sent until the loop below runs it.
  // The lambdas capture the token and paths by reference, which is fine while they stay in this
  // test.
  struct Case {
    const char* what;
    std::function<httplib::Result()> send;
    int status;
  };
  // Many cases sit just outside a limit: secrets of 15 and 129 characters, a save of 65537 bytes,
  // a name of 65, a score of 1000000000001, 10001 steps. The 64-bit case is 2^64 - 1, which fits
  // an unsigned integer but would turn into -1 if read as a signed one. The non-ASCII save ends in
  // a two-byte UTF-8 letter. Malformed values expect 400, an oversized save 413, unknown boards
  // and achievements 404, and an unknown social account 403.
  const Case cases[] = {
      {"account with a slash", [&] { return Client().Post("/playgames/signin", R"({"account":"a/b","secret":"0123456789abcdef"})", "application/json"); }, 400},
      {"short secret", [&] { return Client().Post("/playgames/signin", R"({"account":"ab","secret":"x"})", "application/json"); }, 400},
      {"secret of 15", [&] { return Client().Post("/playgames/signin", json{{"account", "ab"}, {"secret", std::string(15, 's')}}.dump(), "application/json"); }, 400},
      {"secret of 129", [&] { return Client().Post("/playgames/signin", json{{"account", "ab"}, {"secret", std::string(129, 's')}}.dump(), "application/json"); }, 400},
      {"body not JSON", [&] { return Client().Post("/playgames/signin", "account=a", "application/json"); }, 400},
      {"saved game too big", [&] { return PutSave(token, std::string(64 * 1024 + 1, 'a')); }, 413},
      {"saved game not ASCII", [&] { return PutSave(token, "caf\xc3\xa9"); }, 400},
      {"saved game name too long", [&] { return PutSave(token, "{}", std::string(65, 'n')); }, 400},
      {"negative score", [&] { return Post(token, board, R"({"score": -1})"); }, 400},
      {"fractional score", [&] { return Post(token, board, R"({"score": 1.5})"); }, 400},
      {"score above the board's range", [&] { return Post(token, board, R"({"score": 1000000000001})"); }, 400},
      {"score as text", [&] { return Post(token, board, R"({"score": "100"})"); }, 400},
      {"unknown board", [&] { return Post(token, "/playgames/leaderboards/nope", R"({"score": 1})"); }, 404},
      {"progress above 100", [&] { return Post(token, achievement, R"({"progress": 100.5})"); }, 400},
      {"no steps", [&] { return Post(token, achievement, R"({"steps": 0})"); }, 400},
      {"steps past 10000", [&] { return Post(token, achievement, R"({"steps": 10001})"); }, 400},
      {"negative steps", [&] { return Post(token, achievement, R"({"steps": -1})"); }, 400},
      {"steps past 64 bits", [&] { return Post(token, achievement, R"({"steps": 18446744073709551615})"); }, 400},
      {"fractional steps", [&] { return Post(token, achievement, R"({"steps": 1.5})"); }, 400},
      {"neither progress nor steps", [&] { return Post(token, achievement, R"({})"); }, 400},
      {"unknown achievement", [&] { return Post(token, "/playgames/achievements/nope", R"({"progress": 100})"); }, 404},
      {"unknown social account", [&] { return Client().Post("/social/twitter/login", R"({"account":"nobody"})", "application/json"); }, 403},
  };
  for (const Case& c : cases) {
    auto res = c.send();
    // This must come before the status is read: without an answer there is no response to
    // dereference.
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
    // With exceptions turned off, a body that isn't JSON parses to a discarded value, which
    // is_object rejects, so the failure is reported with the case's name.
    json body = json::parse(res->body, nullptr, false);
    EXPECT_TRUE(body.is_object() && body["error"].is_string() && !body["error"].get<std::string>().empty()) << c.what << ": " << res->body;
  }
  // Nothing refused was kept.
  EXPECT_EQ(GetSave(token)->body, "");
  EXPECT_TRUE(Board(token).empty());
  // Entry 0 is the achievement the cases above posted to, so any refused progress or steps that
  // had been kept would show here.
  EXPECT_EQ(json::parse(Client().Get("/playgames/achievements", Bearer(token))->body)["achievements"][0]["progress"], 0.0);
  // The largest saved game and the board's top score are taken.
  EXPECT_EQ(PutSave(token, std::string(64 * 1024, 'a'))->status, 204);
  EXPECT_EQ(Post(token, board, R"({"score": 1000000000000})")->status, 200);
  // So are the shortest and the longest secret, and the most steps at once.
  EXPECT_FALSE(SignIn("shortest.secret", std::string(16, 's')).empty());
  EXPECT_FALSE(SignIn("longest.secret", std::string(128, 's')).empty());
  // 10000 steps is the largest count accepted in one request; 10001 was refused above.
  EXPECT_EQ(Post(token, "/playgames/achievements/CgkIjexaro_ach_ramps3", R"({"steps": 10000})")->status, 200);
}

TEST_F(SocialServiceTest, AchievementProgressOnlyGrowsAndStepsCountTowardsTheTotal) {
  std::string token = SignIn("some.player", secretA);
  const std::string achievement = "/playgames/achievements/CgkIjexaro_ach_ramps3";
  // The server answers with the progress it holds, not the value sent: 40 is stored, then posting
  // 10 still returns 40. A single step afterwards brings it to 100.
  EXPECT_EQ(json::parse(Post(token, achievement, R"({"progress": 40})")->body)["progress"], 40.0);
  EXPECT_EQ(json::parse(Post(token, achievement, R"({"progress": 10})")->body)["progress"], 40.0);
  EXPECT_EQ(json::parse(Post(token, achievement, R"({"steps": 1})")->body)["progress"], 100.0);
  json list = json::parse(Client().Get("/playgames/achievements", Bearer(token))->body)["achievements"];
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0]["name"], "Ramp Rookie");
  EXPECT_EQ(list[0]["unlocked"], true);
  // The second entry stays locked, so the posts changed only the achievement they named.
  EXPECT_EQ(list[1]["unlocked"], false);
}

}  // namespace
