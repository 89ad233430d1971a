// Play Games on the start-up road and through the façade, against the services server on a
// loopback port: the cloud copy of the local record, sign-in and sign-out, achievements and the
// leaderboard on the platform's screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/sdk/play_games/play_games_platform.h"
#include "platform/sdk/play_games/play_games_screen.h"
#include "platform/sdk/sdk_requests.h"
#include "platform/ui/toast.h"
#include "services/game_data_handler.h"
#include "services/plugin_manager.h"
#include "services/services_test_bed.h"
#include "services/social/google_play_games_handler.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the cloud holds for the device's player, read through the platform.
std::string CloudCopy() {
  // An optional tells an empty cloud copy apart from no answer: the first returns "", the second
  // "<no answer>".
  std::optional<std::string> content;
  auto& saves = PlayGamesPlatform::Instance().SavedGame();
  saves.ReadBinaryData({GooglePlayGamesHandler::SavedGameName, true}, [&](SavedGameRequestStatus, std::vector<uint8_t> data) {
    content = std::string(data.begin(), data.end());
  });
  ServicesTestBed::RunUntil([&] { return content.has_value(); }, 5);
  return content.value_or("<no answer>");
}

// Keeps the merge lines in log order. rfind with position 0 can match only at the start, so it
// works as a prefix test.
std::vector<std::string> MergeLog(std::size_t since) {
  std::vector<std::string> lines;
  for (const auto& line : Log::Since(since))
    if (line.text.rfind("Local Data::::", 0) == 0 || line.text.rfind("Cloud Data::::", 0) == 0) lines.push_back(line.text);
  return lines;
}

class PlayGamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bed.StartServer());
    // The platform is pointed at the server here and not left to the road, because SeedCloud talks
    // to it before the game starts.
    SdkRequests::serverURL = bed.base();
    PlayGamesPlatform::account = "cloud.player";
  }
  // Puts `content` in the player's cloud copy before the game starts.
  void SeedCloud(const std::string& content) {
    // Left empty until the callback runs, so waiting for a value and checking whether it is true
    // are separate steps: a refusal fails at once and not by running out of time.
    std::optional<bool> signedIn, written;
    PlayGamesPlatform::Instance().Authenticate([&](bool ok, const std::string&) { signedIn = ok; });
    ASSERT_TRUE(ServicesTestBed::RunUntil([&] { return signedIn.has_value(); }, 5));
    ASSERT_TRUE(*signedIn);
    // Written after the sign-in has succeeded, because the saved game belongs to the signed-in
    // player.
    PlayGamesPlatform::Instance().SavedGame().CommitUpdate(
        {GooglePlayGamesHandler::SavedGameName, true}, {}, std::vector<uint8_t>(content.begin(), content.end()),
        [&](SavedGameRequestStatus status, ISavedGameMetadata) { written = status == SavedGameRequestStatus::Success; });
    ASSERT_TRUE(ServicesTestBed::RunUntil([&] { return written.has_value(); }, 5));
    ASSERT_TRUE(*written);
  }
  // The last check guards games(), which dereferences the instance without testing it.
  void StartAndReachLogin() {
    bed.StartRoad();
    ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
    ASSERT_TRUE(GooglePlayGamesHandler::Instance);
  }
  GooglePlayGamesHandler& games() { return *GooglePlayGamesHandler::Instance; }
  // No screen and a screen without rows both give an empty list, so callers test for that before
  // reading a row.
  std::vector<std::string> ScreenRows() {
    auto* screen = GameObject::Find("PlayGamesScreen");
    return screen ? screen->GetComponent<PlayGamesScreen>()->rows : std::vector<std::string>{};
  }
  // Opens a platform screen through the façade and waits for it to show `row` first.
  bool ScreenShows(void (PluginManager::*open)(), const std::string& firstRow) {
    return ServicesTestBed::RunUntil(
        [&] {
          auto rows = ScreenRows();
          if (!rows.empty() && rows[0] == firstRow) return true;
          // Opens the screen again on every failed try, because the rows may have been fetched
          // before the server took in the latest report. The 20 frames that follow give the new
          // request time to be answered.
          if (!GameObject::Find("PlayGamesScreen") || rows.empty() || rows[0] != firstRow) (PluginManager::Instance.get()->*open)();
          for (int i = 0; i < 20; ++i) Engine::Get().Step(1);
          return false;
        },
        5);
  }

  ServicesTestBed bed;
};

// One row of the merge table: what the cloud and the device hold before the start, what both must
// hold afterwards, and which copies are reported in the log, in order.
struct MergeCase {
  const char* name;
  std::string cloud, local;                 // "" for none
  std::string localAfter, cloudAfter;
  std::vector<std::string> logged;
};

// Found by GoogleTest through the argument's type, so a failing row is printed by its name and not
// as raw bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class CloudMergeTest : public PlayGamesTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(CloudMergeTest, TheDevicesCopyWinsAndTheCloudOnlyRestoresADeviceWithout) {
  const MergeCase& c = GetParam();
  // Both copies must exist before the road starts, since the merge happens on the way to "Login".
  // An empty string means that the copy isn't created at all.
  if (!c.cloud.empty()) SeedCloud(c.cloud);
  if (!c.local.empty()) std::ofstream(bed.GameDataPath()) << c.local;
  // Marked after seeding, so the log checks see only what the game's own start wrote.
  std::size_t since = Log::Count();
  StartAndReachLogin();
  EXPECT_TRUE(games().isInitialized);
  EXPECT_TRUE(games().isSignIn);
  EXPECT_EQ(ReadAll(bed.GameDataPath()), c.localAfter);
  ASSERT_TRUE(GameDataHandler::Instance->GameData);
  EXPECT_EQ(GameDataHandler::ToJson(*GameDataHandler::Instance->GameData), c.localAfter);
  // Polled, because the upload may still be under way when "Login" is reached, while the local
  // file is already final.
  EXPECT_TRUE(ServicesTestBed::RunUntil([&] { return CloudCopy() == c.cloudAfter; }, 5)) << CloudCopy();
  EXPECT_EQ(MergeLog(since), c.logged);
  EXPECT_TRUE(Log::Contains("Login Success", since));
}

// The device's record wins when there is one: with false on the device and true in the cloud, both
// end up false. The cloud's record is used only on a device without its own, and with neither copy
// both sides get the default false.
INSTANTIATE_TEST_SUITE_P(
    Table, CloudMergeTest,
    ::testing::Values(
        MergeCase{"NeitherCopy", "", "", R"({"isRated":false})", R"({"isRated":false})",
                  {"Local Data::::New Data", "Cloud Data::::New Data"}},
        MergeCase{"OnlyTheDevice", "", R"({"isRated":true})", R"({"isRated":true})", R"({"isRated":true})",
                  {R"(Local Data::::{"isRated":true})"}},
        MergeCase{"FreshInstallRestoresTheCloud", R"({"isRated":true})", "", R"({"isRated":true})", R"({"isRated":true})",
                  {R"(Cloud Data::::{"isRated":true})"}},
        MergeCase{"TheDeviceOverwritesTheCloud", R"({"isRated":true})", R"({"isRated":false})", R"({"isRated":false})",
                  R"({"isRated":false})", {R"(Local Data::::{"isRated":false})", R"(Cloud Data::::{"isRated":true})"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayGamesTest, ARefusedSignInStillOpensTheGameWithTheDevicesRecord) {
  // Replaces the valid account from SetUp before the road signs in.
  PlayGamesPlatform::account = "not/an/account";
  std::ofstream(bed.GameDataPath()) << R"({"isRated":true})";
  StartAndReachLogin();
  EXPECT_FALSE(games().isSignIn);
  // The handler counts as initialized even after a refusal, so the road doesn't wait for a sign-in
  // that won't come.
  EXPECT_TRUE(games().isInitialized);
  EXPECT_TRUE(GameDataHandler::Instance->GameData && GameDataHandler::Instance->GameData->isRated);
}

TEST_F(PlayGamesTest, SigningInWhileSignedInSignsOutAndTheNextCallSignsInAgain) {
  StartAndReachLogin();
  ASSERT_TRUE(games().isSignIn);
  PluginManager::Instance->GoogleSignIn();
  // Checked without stepping the engine: signing out takes effect inside the call, whereas signing
  // in again needs frames for the server's answer.
  EXPECT_FALSE(games().isSignIn);
  EXPECT_FALSE(PlayGamesPlatform::Instance().IsAuthenticated());
  PluginManager::Instance->GoogleSignIn();
  EXPECT_EQ(games().signInType, SignInType::NONE);
  EXPECT_TRUE(ServicesTestBed::RunUntil([&] { return games().isSignIn; }, 5));
  EXPECT_TRUE(Toast::Since(0).empty());
}

TEST_F(PlayGamesTest, AchievementsAndScoresReachTheServerAndShowOnThePlatformsScreens) {
  StartAndReachLogin();
  // An unlock is a report of 100 %: the achievement reads as unlocked, not partly done.
  PluginManager::Instance->UnlockAchievment("CgkIjexaro_ach_ramps3");
  ASSERT_TRUE(ScreenShows(&PluginManager::ShowAcheivments, "Ramp Rookie  -  Unlock 3 ramps  -  Unlocked"));
  // The second achievement is still at 0%, so the unlock touched just the id it was given.
  EXPECT_EQ(ScreenRows().at(1), "Ramp Regular  -  Unlock 5 ramps  -  0%");
  // The handler remembers which screen was asked for last.
  EXPECT_EQ(games().signInType, SignInType::ACHEIVMENTS);

  PluginManager::Instance->PushScoreToLeaderboard("CgkIjexaro_leaderboard_cash", 4500);
  ASSERT_TRUE(ScreenShows(&PluginManager::ShowLeaderboard, "#1  cloud.player  4500  (you)"));
  EXPECT_EQ(GameObject::Find("PlayGamesScreen")->GetComponent<PlayGamesScreen>()->title, "Richest Stunt Drivers");
  // A lower score doesn't replace the best one.
  PluginManager::Instance->PushScoreToLeaderboard("CgkIjexaro_leaderboard_cash", 10);
  // Gives the lower score time to reach the server. Without these frames the old best could still
  // be showing simply because the report hadn't arrived.
  for (int i = 0; i < 30; ++i) Engine::Get().Step(1);
  ASSERT_TRUE(ScreenShows(&PluginManager::ShowLeaderboard, "#1  cloud.player  4500  (you)"));
  ASSERT_TRUE(Registry::Call("PlayGamesScreen.Close", {}).ok);
}

TEST_F(PlayGamesTest, OfflineTheScreensToastAndReportsAreDropped) {
  StartAndReachLogin();
  PluginManager::Instance->isInternetAvailable = false;
  // The start-up variant shows no toast when offline, so the two toasts expected below come from
  // the two screens.
  PluginManager::Instance->GoogleSignInOnStart();  // silent
  PluginManager::Instance->ShowLeaderboard();
  PluginManager::Instance->ShowAcheivments();
  EXPECT_EQ(Toast::Since(0), (std::vector<std::string>{"Internet Not Available", "Internet Not Available"}));
  // Reported while offline and dropped, not kept for later: once the game is online again, this
  // achievement must still read 0%.
  PluginManager::Instance->UnlockAchievment("CgkIjexaro_ach_ramps5");
  PluginManager::Instance->isInternetAvailable = true;
  ASSERT_TRUE(ScreenShows(&PluginManager::ShowAcheivments, "Ramp Rookie  -  Unlock 3 ramps  -  0%"));
  EXPECT_EQ(ScreenRows().at(1), "Ramp Regular  -  Unlock 5 ramps  -  0%");
}

}  // namespace
