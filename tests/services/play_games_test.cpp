// Play Games on the start-up road and through the façade, against the services server on a
// loopback port: the cloud copy of the local record, sign-in and sign-out, achievements and the
// leaderboard on the platform's screens.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/json/json.h"
#include "platform/sdk/play_games/play_games_credential.h"
#include "platform/sdk/play_games/play_games_platform.h"
#include "platform/sdk/play_games/play_games_screen.h"
#include "platform/sdk/sdk_requests.h"
#include "platform/ui/toast.h"
#include "services/game_data_handler.h"
#include "services/plugin_manager.h"
#include "services/services_test_bed.h"
#include "services/social/google_play_games_handler.h"

namespace {

// A missing file reads as an empty string. Account below counts on this: empty text does not
// parse, so it gives back an empty secret.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the cloud holds for the device's player, read through the platform.
std::string CloudCopy() {
  // The read is answered through a callback, so frames are run until it comes. "<no answer>" keeps
  // a missing reply apart from a copy that is there but empty.
  std::optional<std::string> content;
  auto& saves = PlayGamesPlatform::Instance().SavedGame();
  saves.ReadBinaryData({GooglePlayGamesHandler::SavedGameName, true}, [&](SavedGameRequestStatus, std::vector<uint8_t> data) {
    content = std::string(data.begin(), data.end());
  });
  ServicesTestBed::RunUntil([&] { return content.has_value(); }, 5);
  return content.value_or("<no answer>");
}

// Keeps the lines that begin with one of the two merge prefixes, in the order they were logged. A
// test takes Log::Count() first and passes it in, so that earlier lines stay out.
std::vector<std::string> MergeLog(std::size_t since) {
  std::vector<std::string> lines;
  for (const auto& line : Log::Since(since))
    if (line.text.rfind("Local Data::::", 0) == 0 || line.text.rfind("Cloud Data::::", 0) == 0) lines.push_back(line.text);
  return lines;
}

class PlayGamesTest : public ::testing::Test {
 protected:
  // The server runs but the road has not started. The address is set here by hand so that
  // SeedCloud can reach the server before there is a game.
  void SetUp() override {
    ASSERT_TRUE(bed.StartServer());
    SdkRequests::serverURL = bed.base();
    PlayGamesPlatform::account = "cloud.player";
  }
  // Puts `content` in the player's cloud copy before the game starts.
  void SeedCloud(const std::string& content) {
    // Signs in, then writes under the same saved-game name the game uses, waiting for each answer
    // before going on. The sign-in also leaves the account's secret in the credential file, which
    // the account tests build on. An ASSERT here leaves this helper, not the calling test.
    std::optional<bool> signedIn, written;
    PlayGamesPlatform::Instance().Authenticate([&](bool ok, const std::string&) { signedIn = ok; });
    ASSERT_TRUE(ServicesTestBed::RunUntil([&] { return signedIn.has_value(); }, 5));
    ASSERT_TRUE(*signedIn);
    PlayGamesPlatform::Instance().SavedGame().CommitUpdate(
        {GooglePlayGamesHandler::SavedGameName, true}, {}, std::vector<uint8_t>(content.begin(), content.end()),
        [&](SavedGameRequestStatus status, ISavedGameMetadata) { written = status == SavedGameRequestStatus::Success; });
    ASSERT_TRUE(ServicesTestBed::RunUntil([&] { return written.has_value(); }, 5));
    ASSERT_TRUE(*written);
  }
  void StartAndReachLogin() {
    bed.StartRoad();
    ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
    ASSERT_TRUE(GooglePlayGamesHandler::Instance);
  }
  // Can be used only after StartAndReachLogin, which checks that the instance exists.
  GooglePlayGamesHandler& games() { return *GooglePlayGamesHandler::Instance; }
  // No screen and a screen whose rows have not come in yet both give an empty list, so callers
  // wait on the content.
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
          // Opens the screen again as long as the first row is not the expected one. A report sent
          // just before may reach the server after the first opening, and only a new opening would
          // show it.
          if (!GameObject::Find("PlayGamesScreen") || rows.empty() || rows[0] != firstRow) (PluginManager::Instance.get()->*open)();
          // Twenty frames give the request time to be answered before the next look.
          for (int i = 0; i < 20; ++i) Engine::Get().Step(1);
          return false;
        },
        5);
  }

  ServicesTestBed bed;
};

// One row of the merge table: what the cloud and the device hold before the start, what both must
// hold after it, and the merge lines expected on the way, in order.
struct MergeCase {
  const char* name;
  std::string cloud, local;                 // "" for none
  std::string localAfter, cloudAfter;
  std::vector<std::string> logged;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class CloudMergeTest : public PlayGamesTest, public ::testing::WithParamInterface<MergeCase> {};

// The device's record wins whenever there is one and is copied to the cloud. The cloud's copy is
// used when the device has none, and with neither a new record is written to both.
TEST_P(CloudMergeTest, TheDevicesCopyWinsAndTheCloudOnlyRestoresADeviceWithout) {
  const MergeCase& c = GetParam();
  if (!c.cloud.empty()) SeedCloud(c.cloud);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the road reads it.
  if (!c.local.empty()) std::ofstream(bed.GameDataPath()) << c.local;
  // Counted after the seeding, so that only the start-up's own lines are compared.
  std::size_t since = Log::Count();
  StartAndReachLogin();
  EXPECT_TRUE(games().isInitialized);
  EXPECT_TRUE(games().isSignIn);
  EXPECT_EQ(ReadAll(bed.GameDataPath()), c.localAfter);
  ASSERT_TRUE(GameDataHandler::Instance->GameData);
  // The record in memory must match the file, or the next save would undo the merge.
  EXPECT_EQ(GameDataHandler::ToJson(*GameDataHandler::Instance->GameData), c.localAfter);
  // The upload may still be under way when "Login" opens, so the cloud is read again until it
  // agrees or the time is up.
  EXPECT_TRUE(ServicesTestBed::RunUntil([&] { return CloudCopy() == c.cloudAfter; }, 5)) << CloudCopy();
  EXPECT_EQ(MergeLog(since), c.logged);
  EXPECT_TRUE(Log::Contains("Login Success", since));
}

// In the last case the cloud holds true and the device false, and both end as false: the values
// are not combined, the device's is taken. The final function names each test after its case,
// which GoogleTest allows for letters, digits and underscores.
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
  // Replaces the account set in SetUp before the road starts. The sign-in fails, yet isInitialized
  // must still become true, because the road waits for the attempt to end and not for it to
  // succeed.
  PlayGamesPlatform::account = "not/an/account";
  std::ofstream(bed.GameDataPath()) << R"({"isRated":true})";
  StartAndReachLogin();
  EXPECT_FALSE(games().isSignIn);
  EXPECT_TRUE(games().isInitialized);
  EXPECT_TRUE(GameDataHandler::Instance->GameData && GameDataHandler::Instance->GameData->isRated);
}

TEST_F(PlayGamesTest, SigningInWhileSignedInSignsOutAndTheNextCallSignsInAgain) {
  StartAndReachLogin();
  ASSERT_TRUE(games().isSignIn);
  // GoogleSignIn works as a switch. Signing out takes effect within the call, so no frames are run
  // before the checks; signing in needs the server's answer and is waited for below.
  PluginManager::Instance->GoogleSignIn();
  EXPECT_FALSE(games().isSignIn);
  EXPECT_FALSE(PlayGamesPlatform::Instance().IsAuthenticated());
  PluginManager::Instance->GoogleSignIn();
  // NONE marks a sign-in asked for on its own account, with no screen to open after it; compare
  // ACHEIVMENTS in the next test.
  EXPECT_EQ(games().signInType, SignInType::NONE);
  EXPECT_TRUE(ServicesTestBed::RunUntil([&] { return games().isSignIn; }, 5));
  EXPECT_TRUE(Toast::Since(0).empty());
}

TEST_F(PlayGamesTest, AchievementsAndScoresReachTheServerAndShowOnThePlatformsScreens) {
  StartAndReachLogin();
  // An unlock is a report of 100 %: the achievement reads as unlocked, not partly done.
  PluginManager::Instance->UnlockAchievment("CgkIjexaro_ach_ramps3");
  ASSERT_TRUE(ScreenShows(&PluginManager::ShowAcheivments, "Ramp Rookie  -  Unlock 3 ramps  -  Unlocked"));
  // The second achievement stays at 0%, so the unlock reached only the one it named.
  EXPECT_EQ(ScreenRows().at(1), "Ramp Regular  -  Unlock 5 ramps  -  0%");
  EXPECT_EQ(games().signInType, SignInType::ACHEIVMENTS);

  // The player's own entry carries "(you)", and with one player in the table it ranks first.
  PluginManager::Instance->PushScoreToLeaderboard("CgkIjexaro_leaderboard_cash", 4500);
  ASSERT_TRUE(ScreenShows(&PluginManager::ShowLeaderboard, "#1  cloud.player  4500  (you)"));
  EXPECT_EQ(GameObject::Find("PlayGamesScreen")->GetComponent<PlayGamesScreen>()->title, "Richest Stunt Drivers");
  // A lower score doesn't replace the best one.
  PluginManager::Instance->PushScoreToLeaderboard("CgkIjexaro_leaderboard_cash", 10);
  // Without these frames the lower score might still be on its way, and the check below would pass
  // before the server had a chance to get it wrong.
  for (int i = 0; i < 30; ++i) Engine::Get().Step(1);
  ASSERT_TRUE(ScreenShows(&PluginManager::ShowLeaderboard, "#1  cloud.player  4500  (you)"));
  ASSERT_TRUE(Registry::Call("PlayGamesScreen.Close", {}).ok);
}

TEST_F(PlayGamesTest, OfflineTheScreensToastAndReportsAreDropped) {
  StartAndReachLogin();
  PluginManager::Instance->isInternetAvailable = false;
  // Called ahead of the two screens and expected to add no toast: exactly two are counted below,
  // one for each screen.
  PluginManager::Instance->GoogleSignInOnStart();  // silent
  PluginManager::Instance->ShowLeaderboard();
  PluginManager::Instance->ShowAcheivments();
  EXPECT_EQ(Toast::Since(0), (std::vector<std::string>{"Internet Not Available", "Internet Not Available"}));
  // Sent while offline and then lost. Once the connection is back the row still reads 0%, so the
  // report was not kept for later.
  PluginManager::Instance->UnlockAchievment("CgkIjexaro_ach_ramps5");
  PluginManager::Instance->isInternetAvailable = true;
  ASSERT_TRUE(ScreenShows(&PluginManager::ShowAcheivments, "Ramp Rookie  -  Unlock 3 ramps  -  0%"));
  EXPECT_EQ(ScreenRows().at(1), "Ramp Regular  -  Unlock 5 ramps  -  0%");
}

// Sets an environment variable for one scope (unset when `value` is null) and puts it back.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string at once, because the pointer from getenv may no longer
    // hold after setenv changes the variable.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // An empty value and an unset variable are different things, and the optional keeps them apart:
  // the first is set again as empty, the second is removed.
  ~EnvScope() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // The pointer is kept, not the text, so the name has to outlive the scope; the callers pass
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// The machine's account credential lives in a configuration folder of the test's own.
class PlayGamesAccountTest : public PlayGamesTest {
 protected:
  std::string CredentialFile() const { return config.path() + "/jexaro/playgames_accounts.json"; }
  static std::string OldFile(const std::string& dataDir) { return dataDir + "/playgames_accounts.json"; }
  // The secret stored for "cloud.player", or an empty string when the file is missing or does not
  // parse.
  static std::string Account(const std::string& file) {
    Value v;
    std::string error;
    return Json::Parse(ReadAll(file), v, error) ? v["cloud.player"].AsString() : "";
  }
  // Keeps the permission bits alone, without the file type. A missing file gives 0, which cannot
  // pass for 0600.
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }
  static bool LoggedAnywhere(const std::string& text) {
    for (const auto& line : Log::Since(0))
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }

  TempDir config;
  // Declared after config because it needs that folder's path, and members are built in order.
  // They go in reverse, so the variable is put back before the folder is removed.
  EnvScope configHome{"XDG_CONFIG_HOME", config.path().c_str()};
};

// A new install on the same machine (a data folder of its own) is the same player to Play Games
// and finds the cloud copy the first install left.
TEST_F(PlayGamesAccountTest, ANewDataFolderOnTheSameMachineSignsInToTheSameAccountAndRestoresItsCloudCopy) {
  std::ofstream(bed.GameDataPath()) << R"({"isRated":true})";
  StartAndReachLogin();
  ASSERT_TRUE(games().isSignIn);
  // The second install can find the copy only once it has been uploaded, so the test waits for it
  // here.
  ASSERT_TRUE(ServicesTestBed::RunUntil([&] { return CloudCopy() == R"({"isRated":true})"; }, 5)) << CloudCopy();
  const std::string secret = Account(CredentialFile());
  // The length matters for the log check at the end as well: an empty secret would be found in any
  // line.
  ASSERT_GE(secret.size(), 16u);
  // Readable and writable by the owner alone.
  EXPECT_EQ(Mode(CredentialFile()), 0600u);
  EXPECT_FALSE(std::filesystem::exists(OldFile(bed.dataDir()))) << "nothing of the account in the data folder";

  ServicesTestBed fresh;  // the second install: another data folder, the same machine and server
  PlayGamesPlatform::account = "cloud.player";
  std::size_t since = Log::Count();
  // Uses the first bed's server, which holds the account and its cloud copy, so that bed must stay
  // alive until the end.
  fresh.StartRoad(bed.base());
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  ASSERT_TRUE(GooglePlayGamesHandler::Instance);
  EXPECT_TRUE(GooglePlayGamesHandler::Instance->isSignIn);
  // A second install that made up a secret of its own would be turned away with this message.
  EXPECT_FALSE(Log::Contains("wrong secret for this account", since));
  EXPECT_EQ(ReadAll(fresh.GameDataPath()), R"({"isRated":true})") << "restored from the cloud";
  EXPECT_EQ(MergeLog(since), std::vector<std::string>{R"(Cloud Data::::{"isRated":true})"});
  EXPECT_FALSE(std::filesystem::exists(OldFile(fresh.dataDir())));
  EXPECT_EQ(Account(CredentialFile()), secret);
  EXPECT_FALSE(LoggedAnywhere(secret)) << "the secret is never logged";
}

// A data folder of an earlier version kept the account's secret inside it: the account still
// signs in and restores its cloud copy, and the secret moves out of the data folder, also when
// the machine already holds another secret for that account.
TEST_F(PlayGamesAccountTest, AnEarlierVersionsDataFolderKeepsItsAccountAndTheSecretMovesOut) {
  for (bool machineHasAnother : {false, true}) {
    SCOPED_TRACE(machineHasAnother ? "the machine holds another secret" : "the machine holds none");
    ServicesTestBed old;
    ASSERT_TRUE(old.StartServer());
    // Points the platform at this pass's own server, in place of the one from SetUp, before the
    // cloud is seeded there.
    SdkRequests::serverURL = old.base();
    PlayGamesPlatform::account = "cloud.player";
    SeedCloud(R"({"isRated":true})");
    // As the earlier version left it: the secret in the data folder only.
    std::filesystem::rename(CredentialFile(), OldFile(old.dataDir()));
    const std::string secret = Account(OldFile(old.dataDir()));
    ASSERT_GE(secret.size(), 16u);
    // The server knows the secret from the data folder, so that one has to win over the row of f's
    // and replace it in the machine's file.
    if (machineHasAnother) std::ofstream(CredentialFile()) << R"({"cloud.player":"ffffffffffffffffffffffffffffffff"})";
    // Drops the sign-in left by SeedCloud, so the road must find the secret on disk. The account
    // name is then set again for the new sign-in.
    PlayGamesPlatform::Reset();
    PlayGamesPlatform::account = "cloud.player";

    std::size_t since = Log::Count();
    old.StartRoad();
    ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
    EXPECT_TRUE(GooglePlayGamesHandler::Instance && GooglePlayGamesHandler::Instance->isSignIn);
    EXPECT_EQ(ReadAll(old.GameDataPath()), R"({"isRated":true})");
    EXPECT_EQ(MergeLog(since), std::vector<std::string>{R"(Cloud Data::::{"isRated":true})"});
    EXPECT_FALSE(std::filesystem::exists(OldFile(old.dataDir())));
    EXPECT_EQ(Account(CredentialFile()), secret);
    EXPECT_EQ(Mode(CredentialFile()), 0600u);
    EXPECT_FALSE(LoggedAnywhere(secret));
    // Takes away this pass's secret, so that the next pass makes its own.
    std::filesystem::remove(CredentialFile());
  }
}

// An unset, empty or relative XDG_CONFIG_HOME falls back to .config under HOME. With HOME unset
// too there is no folder at all, and the result is an empty string.
TEST(PlayGamesCredentialTest, TheCredentialFolderFollowsTheXdgConvention) {
  const struct {
    const char* xdg;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/tmp/cfg", "/home/ann", "/tmp/cfg/jexaro"},
      {nullptr, "/home/ann", "/home/ann/.config/jexaro"},
      {"", "/home/ann", "/home/ann/.config/jexaro"},
      {"relative/cfg", "/home/ann", "/home/ann/.config/jexaro"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    // Both variables are put back at the end of each pass, and a null value unsets the variable
    // for that pass.
    EnvScope xdg("XDG_CONFIG_HOME", c.xdg);
    EnvScope home("HOME", c.home);
    EXPECT_EQ(PlayGamesCredential::Folder(), c.folder);
  }
}

}  // namespace
