// How the vendor stand-ins read what the services server answers: numbers past what the game can
// use come out at their nearest usable end, and a refused or unreadable answer never reads as
// a success.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json/json.h"
#include "platform/sdk/ad_service/ad_service.h"
#include "platform/sdk/play_games/play_games_platform.h"
#include "platform/sdk/sdk_requests.h"
#include "platform/sdk/social_login.h"

namespace {

// A document that does not parse marks the test as failed but does not stop it: the value is
// returned as it stands after the failed parse.
Value Doc(const std::string& text) {
  Value v;
  std::string error;
  EXPECT_TRUE(Json::Parse(text, v, error)) << error;
  return v;
}

TEST(ServerAnswersTest, AdTimesStayBetweenNothingAndADay) {
  // 1e300 and 1e308 still fit a double, while 4e38 and 3.4e39 are past the largest float (about
  // 3.4e38), so a limit applied after narrowing would meet infinity.
  const Value config = Doc(R"({"default": {"duration": 1e300, "closableAfter": -5, "loadDelay": 1e308},
                                "admob": {"rewarded": {"loadDelay": 2, "duration": 4e38}, "initDelay": 3.4e39},
                                "vungle": {"initDelay": -1}})");
  struct Case {
    const char* network;
    const char* kind;  // null: the SDK's initialization
    double loadDelay, duration, closableAfter;
  };
  // A field the network's own block lacks comes from "default". For admob rewarded, loadDelay 2 is
  // its own, duration 4e38 is cut to 86400, and the default closableAfter of -5 rises to 0. With a
  // null kind the loadDelay is read from initDelay: 3.4e39 gives 86400 and -1 gives 0.
  const Case cases[] = {
      {"applovin", "interstitial", 86400, 86400, 0},
      {"admob", "rewarded", 2, 86400, 0},
      {"admob", nullptr, 86400, 86400, 0},
      {"vungle", nullptr, 0, 86400, 0},
  };
  for (const Case& c : cases) {
    // The null kind needs its own word here, as a string cannot be joined with a null pointer.
    SCOPED_TRACE(std::string(c.network) + " " + (c.kind ? c.kind : "init"));
    AdService::Entry e = AdService::EntryFor(config, c.network, c.kind);
    EXPECT_EQ(e.loadDelay, c.loadDelay);
    EXPECT_EQ(e.duration, c.duration);
    EXPECT_EQ(e.closableAfter, c.closableAfter);
  }
  // Without a configuration every field keeps its default.
  AdService::Entry none = AdService::EntryFor(Value(), "admob", "interstitial");
  EXPECT_EQ(none.loadDelay, 0.5);
  EXPECT_EQ(none.duration, 6);
  EXPECT_EQ(none.closableAfter, 3);
  EXPECT_TRUE(none.fill);
  EXPECT_EQ(none.reward, "validated");
}

TEST(ServerAnswersTest, AchievementProgressShowsAsAPercentageWhateverTheServerSends) {
  // Progress is cut to a whole percentage, not rounded (35.5 shows as 35%), and an unlocked entry
  // shows "Unlocked" in its place. A list item that is not an object still gets a row, with empty
  // texts and 0%.
  PlayGamesScreenText text = PlayGamesPlatform::ReadAchievements(Doc(R"({"achievements": [
      {"name": "First Jump", "description": "Land a ramp", "progress": 100, "unlocked": true},
      {"name": "Collector", "description": "Collect", "progress": 35.5},
      {"name": "Huge", "description": "d", "progress": 1e300},
      {"name": "Below", "description": "d", "progress": -1e300},
      "not an achievement"]})"));
  EXPECT_EQ(text.title, "Achievements");
  const std::vector<std::string> rows = {
      "First Jump  -  Land a ramp  -  Unlocked", "Collector  -  Collect  -  35%", "Huge  -  d  -  100%",
      "Below  -  d  -  0%", "  -    -  0%"};
  EXPECT_EQ(text.rows, rows);
  // A number where the list belongs gives no rows at all.
  EXPECT_TRUE(PlayGamesPlatform::ReadAchievements(Doc(R"({"achievements": 7})")).rows.empty());
}

TEST(ServerAnswersTest, LeaderboardScoresPastSixtyFourBitsStopAtTheEnd) {
  // Both boards share one list of rows, and the title ends as the last board's name. The score
  // 1e30 is past the 64-bit maximum and shows as 9223372036854775807.
  PlayGamesScreenText text = PlayGamesPlatform::ReadLeaderboards(Doc(R"({"leaderboards": [
      {"name": "Top Score", "scores": [{"rank": 1, "name": "ana", "score": 1e30, "self": true}]},
      {"name": "Empty", "scores": []}]})"));
  EXPECT_EQ(text.title, "Empty");
  const std::vector<std::string> rows = {"#1  ana  9223372036854775807  (you)", "No scores yet"};
  EXPECT_EQ(text.rows, rows);
}

TEST(ServerAnswersTest, ARefusedOrUnreadableAnswerIsNeverASignIn) {
  struct Case {
    bool failed;
    const char* body;
    bool success;
    const char* error;
  };
  // Success takes both a transfer that did not fail and a token in the body. The fourth case
  // carries a token and is still refused. An error comes from the body if it can be read there,
  // else from the transfer's own message.
  const Case cases[] = {
      {false, R"({"token": "fb-1", "name": "Ana"})", true, ""},
      {false, R"({"name": "Ana"})", false, ""},
      {false, "<html>gateway</html>", false, ""},
      {true, R"({"error": "unknown account", "token": "fb-1"})", false, "unknown account"},
      {true, "<html>502</html>", false, "the transfer failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    SdkAnswer answer = SdkRequests::Read(c.failed ? 403 : 200, c.failed, c.body, "the transfer failed");
    SocialLoginResult login = ReadSocialLogin(answer);
    EXPECT_EQ(login.success, c.success);
    EXPECT_EQ(login.error, c.error);
  }
}

}  // namespace
