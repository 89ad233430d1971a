// The start-up road from the first scene to the game's first scene, against the services
// server on a loopback port.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/http/network_reachability.h"
#include "platform/core/log.h"
#include "platform/native/native_functionalities.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "services/game_constants_velmora.h"
#include "services/game_data_handler.h"
#include "services/internet_handler.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"
#include "services/services_test_bed.h"
#include "services/velmora_lib_handler_velmora.h"

namespace {

// Plays the start-up in this process, frame by frame, and checks the scenes it passes through and
// the state it leaves behind. A test first lays out the documents, overrides and files it needs,
// then starts the server if it wants one, then starts the road and runs frames until a scene or
// condition is reached. The results are read from the layer's singletons, the scene history, the
// log and the local record on disk. Those singletons belong to the running engine, so they are
// read after the road has started. Two parameterized suites reuse the same fixture for document
// fallbacks and for version checks.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The server puts its own address in place of {{BASE_URL}}. "com.test.server" differs from the
// packaged "com.velmora.megaramp", so MoreGames tells which copy was read.
const char* kServerCommon = R"({
  "MenuAd": {"excludeMenuAds": ["a.b"], "VelmoraAd": {"Landscape_Link": "{{BASE_URL}}/ads/l.jpg",
             "Portrait_Link": "{{BASE_URL}}/ads/p.jpg", "PackageName": "com.test.advertised"}},
  "ExitPage": {"Landscape_Link": "{{BASE_URL}}/exit/land.html", "Portrait_Link": "{{BASE_URL}}/exit/port.html"},
  "MoreGames": "com.test.server",
  "MiniMoreGames": {"folderLocation": "{{BASE_URL}}/icons/", "miniGamesPkg": ["x.y", "y.z"]}
})";

// Enumerations travel as numbers: showing type 0 is NORMAL and 2 is BACKUP_ROTATIONAL, and the ad
// lists [4, 5, 6] read as IRONSOURCE, FACEBOOK, APPLOVIN. The delay of 12.5 differs from the
// packaged 30, so it tells which copy was read.
const char* kServerBase = R"({
  "InterstitialAdsShowingType": 0, "RewardedAdsShowingType": 2,
  "BackupRotationalInterstitialAdsCount": 2, "BackupRotationalRewardedAdsCount": 3,
  "MenuAds": [1], "VideoAds": [6], "RewardVideoAds": [2, 3], "InterstitialAds": [4, 5, 6],
  "Share": {"FacebookShare": "fb", "WhatsAppShare": "wa", "TwitterShare": "tw"},
  "RatePopUp": {"isEnabled": true, "levelNumbers": [2, 4], "message": "rate", "Coins": 5},
  "SharePopUp": {"levelNumbers": [6], "message": "share it", "Coins": 6},
  "AdsDelay": {"AdToAdDelay": 12.5, "LevelCompletedDelay": 2, "LevelFailedDelay": 3},
  "isBannerAdAvailable": true, "isMiniBannerAdAvailable": true,
  "version": {"armv7": "1.0.0", "x86": "1.0.0"}
})";

// A BaseData document asking for versions on each processor.
std::string BaseWithVersions(const std::string& armv7, const std::string& x86) {
  // The versions are pasted in unescaped, so they must not contain quotes or backslashes. MenuAds
  // starts with a real ad source, so an ad can show on the way to "Login".
  return R"({"MenuAds": [2, 0], "AdsDelay": {"AdToAdDelay": 30}, "version": {"armv7": ")" + armv7 + R"(", "x86": ")" + x86 +
         R"("}})";
}

class StartupRoadTest : public ::testing::Test {
 protected:
  // Built anew for each test along with the fixture, so served documents and the data directory
  // belong to one test.
  ServicesTestBed bed;

  // Usable only once StartRoad has created the handler; before that there is no instance to
  // dereference.
  ServerDataHandler& data() { return *ServerDataHandler::Instance; }
  std::vector<std::string> history() { return SceneManager::History(); }
  // Turns the literals into strings, so the result compares directly with history().
  static std::vector<std::string> Road(std::initializer_list<const char*> scenes) { return {scenes.begin(), scenes.end()}; }
};

TEST_F(StartupRoadTest, OnlineRoadReadsBothDocumentsFromTheServerAndGoesByWayOfBaseScene) {
  bed.Serve("CommonData", kServerCommon);
  bed.Serve("BaseData", kServerBase);
  ASSERT_TRUE(bed.StartServer());
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));

  EXPECT_EQ(history(), Road({"Startup", "BaseScene", "Login"}));
  ASSERT_TRUE(PluginManager::Instance);
  EXPECT_TRUE(PluginManager::Instance->isInternetAvailable);
  EXPECT_TRUE(data().isInitilized);
  const CommonData& common = *data().CommonData;
  EXPECT_EQ(common.MoreGames, "com.test.server");
  // Shows that the placeholder was replaced by the running server's address and not passed through
  // as text.
  EXPECT_EQ(common.MenuAd.VelmoraAd.Landscape_Link, bed.base() + "/ads/l.jpg");
  EXPECT_EQ(common.MiniMoreGames.miniGamesPkg, (std::vector<std::string>{"x.y", "y.z"}));
  const BaseData& base = *data().BaseData;
  // The default for a missing key is ROTATIONAL, so NORMAL here can only come from the document.
  EXPECT_EQ(base.InterstitialAdsShowingType, ADSHOWINGTYPE::NORMAL);
  EXPECT_EQ(base.RewardedAdsShowingType, ADSHOWINGTYPE::BACKUP_ROTATIONAL);
  EXPECT_EQ(base.BackupRotationalRewardedAdsCount, 3);
  // The order of the list is kept as well as its members.
  EXPECT_EQ(base.InterstitialAds, (std::vector<ADS>{ADS::IRONSOURCE, ADS::FACEBOOK, ADS::APPLOVIN}));
  EXPECT_EQ(base.SharePopUp.message, "share it");
  EXPECT_FLOAT_EQ(base.AdsDelay.LevelFailedDelay, 3);
  EXPECT_TRUE(base.isMiniBannerAdAvailable);
  // lastShown starts at the ad-to-ad delay and has grown by the frames since.
  EXPECT_GE(PluginManager::Instance->lastShown, 12.5f);
  // The exit page of a landscape game is preloaded once the configuration is in.
  EXPECT_EQ(NativeFunctionalities::webViewPage, bed.base() + "/exit/land.html");
  // "BaseScene" loads the local record on its way to the menu.
  EXPECT_EQ(ReadAll(bed.GameDataPath()), R"({"isRated":false})");
  // The layer is kept across both scene loads.
  EXPECT_EQ(PluginManager::Instance->gameObject->scene()->name(), "DontDestroyOnLoad");
}

// One way for the two documents to arrive, with the copy each is expected to be read from. The two
// flags are separate because one bad document must not drag the other down.
struct FallbackCase {
  const char* name;
  std::optional<std::string> common;  // nothing: not served (404)
  std::optional<std::string> base;
  bool commonFromServer, baseFromServer;
};

// GoogleTest finds this by argument lookup and prints the case's name on a failure instead of its
// raw bytes.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

// The base fixture is a plain Test, so the parameter interface is added here for TEST_P to work.
class DocumentFallbackTest : public StartupRoadTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(DocumentFallbackTest, EachDocumentFallsBackToItsPackagedCopyAndTheRoadGoesOn) {
  const FallbackCase& c = GetParam();
  // A document left out is not served at all, so the game gets a 404 for it.
  if (c.common) bed.Serve("CommonData", *c.common);
  if (c.base) bed.Serve("BaseData", *c.base);
  ASSERT_TRUE(bed.StartServer());
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  // The road is the same in each case: a bad document changes the data but does not turn the run
  // into an offline one.
  EXPECT_EQ(history(), Road({"Startup", "BaseScene", "Login"}));

  // The packaged copies are the reference defaults.
  EXPECT_EQ(data().CommonData->MoreGames, c.commonFromServer ? "com.test.server" : "com.velmora.megaramp");
  EXPECT_FLOAT_EQ(data().BaseData->AdsDelay.AdToAdDelay, c.baseFromServer ? 12.5f : 30.0f);
  // The served list [1] reads as ENGINEADS, while the packaged copy has ADMOB and then VELMORA.
  std::vector<ADS> menuAds = c.baseFromServer ? std::vector<ADS>{ADS::ENGINEADS} : std::vector<ADS>{ADS::ADMOB, ADS::VELMORA};
  EXPECT_EQ(data().BaseData->MenuAds, menuAds);
}

// Besides missing documents there are three kinds of bad ones: text cut off after a complete key,
// valid JSON that isn't an object, and a string with ill-formed UTF-8. The cut-off text already
// holds "com.test.server", yet the packaged value is expected, so nothing is salvaged from a
// broken document.
INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentFallbackTest,
    ::testing::Values(FallbackCase{"CommonDataMissing", std::nullopt, kServerBase, false, true},
                      FallbackCase{"BaseDataMissing", kServerCommon, std::nullopt, true, false},
                      FallbackCase{"BothMissing", std::nullopt, std::nullopt, false, false},
                      FallbackCase{"CommonDataNotJson", "{\"MoreGames\": \"com.test.server\",", kServerBase, false, true},
                      FallbackCase{"BaseDataNotAnObject", kServerCommon, "[1, 2, 3]", true, false},
                      FallbackCase{"BaseDataIllFormedUtf8", kServerCommon, "{\"Share\": {\"FacebookShare\": \"\xff\xfe\"}}", true,
                                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a document that can't be parsed, one with wrong types is still used: each bad key falls
// to its record default, not to the packaged value.
TEST_F(StartupRoadTest, AKeyOfTheWrongTypeKeepsItsDefaultAndTheRestIsRead) {
  bed.Serve("CommonData", R"({"MoreGames": 7, "ExitPage": {"Landscape_Link": "land", "Portrait_Link": ["p"]}})");
  // Numbers in quotes are not converted, 2.5 is not rounded and 1 is not taken for true. 4.0
  // counts as a whole number, and 99999999999 is too large for a 32-bit field.
  bed.Serve("BaseData", R"({
    "InterstitialAdsShowingType": "2", "RewardedAdsShowingType": 0,
    "BackupRotationalInterstitialAdsCount": 2.5, "BackupRotationalRewardedAdsCount": 4.0,
    "MenuAds": [2, "0"], "RewardVideoAds": [3, 1],
    "AdsDelay": {"AdToAdDelay": "fast", "LevelFailedDelay": 4},
    "RatePopUp": {"isEnabled": 1, "levelNumbers": [1, 2], "Coins": 99999999999},
    "isBannerAdAvailable": true, "version": "1.0.0"})");
  ASSERT_TRUE(bed.StartServer());
  // Marks the log's length before the road starts, so the checks at the end can't be met by older
  // lines.
  std::size_t logStart = Log::Count();
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));

  const CommonData& common = *data().CommonData;
  EXPECT_EQ(common.MoreGames, "");
  // Its neighbour "Portrait_Link" is a list and falls back to empty, while this key of the same
  // object is read.
  EXPECT_EQ(common.ExitPage.Landscape_Link, "land");
  EXPECT_EQ(common.ExitPage.Portrait_Link, "");
  const BaseData& base = *data().BaseData;
  // The text "2" is refused, so this is the default; a lenient reader would have given
  // BACKUP_ROTATIONAL.
  EXPECT_EQ(base.InterstitialAdsShowingType, ADSHOWINGTYPE::ROTATIONAL);
  EXPECT_EQ(base.RewardedAdsShowingType, ADSHOWINGTYPE::NORMAL);
  EXPECT_EQ(base.BackupRotationalInterstitialAdsCount, 0);
  EXPECT_EQ(base.BackupRotationalRewardedAdsCount, 4);
  // One bad element drops the whole list: [2, "0"] does not become a list with just ADMOB.
  EXPECT_TRUE(base.MenuAds.empty());
  EXPECT_EQ(base.RewardVideoAds, (std::vector<ADS>{ADS::VUNGLE, ADS::ENGINEADS}));
  // Zero is the record's default. Had the packaged copy stepped in, this would be 30.
  EXPECT_FLOAT_EQ(base.AdsDelay.AdToAdDelay, 0);
  EXPECT_FLOAT_EQ(base.AdsDelay.LevelFailedDelay, 4);
  EXPECT_FALSE(base.RatePopUp.isEnabled);
  EXPECT_EQ(base.RatePopUp.levelNumbers, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(base.RatePopUp.Coins, 0);
  EXPECT_TRUE(base.isBannerAdAvailable);
  // Text where an object belongs leaves the version absent, so there is nothing to compare and no
  // update dialog.
  EXPECT_FALSE(base.version.has_value());
  // The message names the document, the path down to the key, the type wanted and the type found.
  EXPECT_TRUE(Log::Contains("BaseData: 'InterstitialAdsShowingType' should be a whole number but is a string", logStart));
  EXPECT_TRUE(Log::Contains("BaseData.AdsDelay: 'AdToAdDelay' should be a number but is a string", logStart));
  EXPECT_TRUE(Log::Contains("CommonData.ExitPage: 'Portrait_Link' should be a string but is a list", logStart));
}

// An empty object is a valid document, so the packaged copies stay out of it: MoreGames ends up
// empty, not "com.velmora.megaramp".
TEST_F(StartupRoadTest, MissingKeysReadAsTheRecordDefaults) {
  bed.Serve("CommonData", "{}");
  // A key the record doesn't know is passed over, whatever is nested in it.
  bed.Serve("BaseData", R"({"Unknown": {"deep": [1]}})");
  ASSERT_TRUE(bed.StartServer());
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  const BaseData& base = *data().BaseData;
  EXPECT_EQ(base.InterstitialAdsShowingType, ADSHOWINGTYPE::ROTATIONAL);
  EXPECT_EQ(base.RewardedAdsShowingType, ADSHOWINGTYPE::ROTATIONAL);
  EXPECT_EQ(base.BackupRotationalInterstitialAdsCount, 0);
  EXPECT_FALSE(base.RatePopUp.isEnabled);
  EXPECT_FLOAT_EQ(base.AdsDelay.AdToAdDelay, 0);
  EXPECT_FALSE(base.version.has_value());
  EXPECT_EQ(data().CommonData->MoreGames, "");
  // No menu ad source: straight on to "BaseScene".
  EXPECT_EQ(history(), Road({"Startup", "BaseScene", "Login"}));
}

// A processor name, the game's own version, the version required for each of the two processor
// families, and whether the dialog is due.
struct VersionCase {
  const char* name;
  const char* osArch;
  const char* appVersion;
  const char* armv7;
  const char* x86;
  bool dialog;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionCheckTest : public StartupRoadTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheckTest, TheUpdateDialogOpensExactlyWhenTheRequiredVersionDiffers) {
  const VersionCase& c = GetParam();
  // Both overrides come before StartRoad, since the version check is made on the road.
  NativeFunctionalities::OverrideSystemProperty("os.arch", c.osArch);
  GameConstants_Velmora::ApplicationVersion = c.appVersion;
  bed.Serve("CommonData", kServerCommon);
  bed.Serve("BaseData", BaseWithVersions(c.armv7, c.x86));
  ASSERT_TRUE(bed.StartServer());
  bed.StartRoad();
  // Waits for whichever comes first, the login or the dialog, so a wrong outcome shows up in the
  // checks below and not as a time-out. Ads are closed on the way because they too would hold the
  // road.
  ASSERT_TRUE(ServicesTestBed::RunUntilClosingAds([&] {
    return SceneManager::ActiveSceneName() == "Login" || GameObject::Find("NativeAlertDialog") != nullptr;
  }));

  // Without a dialog the road has already run to "Login", and there is nothing left to answer.
  if (!c.dialog) {
    EXPECT_EQ(history(), Road({"Startup", "BaseScene", "Login"}));
    return;
  }
  auto* dialog = Registry::LiveInstance("NativeAlertDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Registry::Get("NativeAlertDialog.title").value, Value("Jexaro"));
  EXPECT_EQ(Registry::Get("NativeAlertDialog.message").value, Value("Please Update The Game To Latest Version!!!"));
  EXPECT_EQ(Registry::Get("NativeAlertDialog.yesLabel").value, Value("Update"));
  EXPECT_EQ(Registry::Get("NativeAlertDialog.noLabel").value, Value("Cancel"));
  // Records which question is open, so that the answer is handled as one about updating. It must
  // be back to NONE once answered.
  EXPECT_EQ(VelmoraLibHandler_Velmora::Instance->nativeDialogType, NativeDialogType::UPDATEPOPUP);
  // An unanswered dialog holds the road.
  Engine::Get().Advance(5);
  // Still the first scene after five seconds of game time: only an answer moves the road on.
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Startup");
  // "Cancel" goes on with the old version.
  ASSERT_TRUE(Registry::Call("NativeAlertDialog.Answer", {Value("no")}).ok);
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  EXPECT_EQ(history(), Road({"Startup", "BaseScene", "Login"}));
  EXPECT_EQ(VelmoraLibHandler_Velmora::Instance->nativeDialogType, NativeDialogType::NONE);
  // The dialog object must be gone too, not just answered.
  EXPECT_EQ(GameObject::Find("NativeAlertDialog"), nullptr);
}

// Only the entry for the running processor counts: "X86Equal" passes although armv7 asks for 9.9.
// The comparison is exact, so "1.2.RC" and "1.2.rc" differ. "armv8l" is checked as ARM, while
// "aarch64" and "mips" are not checked even with 2.0 required. An empty requirement asks for
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionCheckTest,
    ::testing::Values(VersionCase{"X86Equal", "x86_64", "1.0.0", "9.9", "1.0.0", false},
                      VersionCase{"X86Different", "x86_64", "1.0.0", "1.0.0", "1.0.1", true},
                      VersionCase{"X86CaseOnly", "x86_64", "1.2.RC", "1.2.RC", "1.2.rc", true},
                      VersionCase{"ArmEqual", "armv7l", "1.0.0", "1.0.0", "2.0", false},
                      VersionCase{"ArmDifferent", "armv8l", "1.0.0", "1.1.0", "1.0.0", true},
                      VersionCase{"Aarch64SkipsTheCheck", "aarch64", "1.0.0", "2.0", "2.0", false},
                      VersionCase{"MipsSkipsTheCheck", "mips", "1.0.0", "2.0", "2.0", false},
                      VersionCase{"NoRequiredVersion", "x86_64", "1.0.0", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupRoadTest, UpdateOpensTheStorePageAndComingBackGoesOnWithTheOldVersion) {
  NativeFunctionalities::OverrideSystemProperty("os.arch", "x86_64");
  // Both families require the same version. CommonData is not served, so its packaged copy is
  // used.
  bed.Serve("BaseData", BaseWithVersions("2.0", "2.0"));
  ASSERT_TRUE(bed.StartServer());
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntil([] { return GameObject::Find("NativeAlertDialog") != nullptr; }));

  // The player presses the dialog's own button.
  ASSERT_TRUE(Registry::Call("NativeAlertDialog.Answer", {Value("yes")}).ok);
  // Gives the answer some frames to take effect before the opened address is checked.
  Engine::Get().Step(10);
  EXPECT_EQ(NativeFunctionalities::openedURLs, (std::vector<std::string>{"market://details?id=com.velmora.jexaro"}));
  // Opening the store does not move the road on by itself; the game waits to be resumed.
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Startup");

  // Leaving for the store and coming back reaches the game as a pause followed by a resume. The
  // resume is what lets the road continue.
  Engine::Get().SendApplicationPause(true);
  Engine::Get().SendApplicationPause(false);
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  EXPECT_EQ(history(), Road({"Startup", "BaseScene", "Login"}));
  EXPECT_EQ(VelmoraLibHandler_Velmora::Instance->nativeDialogType, NativeDialogType::NONE);
}

TEST_F(StartupRoadTest, OfflineRoadOpensTheFirstSceneDirectlyWithAFreshLocalRecord) {
  // No server: every address is a refused port.
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));

  // Offline, the road skips "BaseScene", so the local record has to be loaded without it.
  EXPECT_EQ(history(), Road({"Startup", "Login"}));
  EXPECT_FALSE(PluginManager::Instance->isInternetAvailable);
  EXPECT_FALSE(ServerDataHandler::Instance->isInitilized);
  // The packaged copies stand in for bad documents of a server that answers. With no connection,
  // BaseData is not filled at all.
  EXPECT_FALSE(ServerDataHandler::Instance->BaseData.has_value());
  // The record is written even though none existed, so the file is there for the next launch.
  ASSERT_TRUE(std::filesystem::exists(bed.GameDataPath()));
  EXPECT_EQ(ReadAll(bed.GameDataPath()), R"({"isRated":false})");
  ASSERT_TRUE(GameDataHandler::Instance->GameData);
  EXPECT_FALSE(GameDataHandler::Instance->GameData->isRated);
  // Offline, the time is the device's.
  ASSERT_TRUE(ServicesTestBed::RunUntil([] { return PluginManager::Instance->currentDateTime.has_value(); }));
  // The device's clock moves on between the two readings, so they are compared within five
  // seconds.
  EXPECT_LT(std::abs(DateTime::Now().SecondsSince(*PluginManager::Instance->currentDateTime)), 5.0);
}

// Two launches over one data directory: the first finds a readable record, the second a damaged
// one.
TEST_F(StartupRoadTest, OfflineRoadKeepsTheStoredRecordAndSetsADamagedOneAside) {
  {
    // The unnamed stream closes at the end of the statement, so the record is complete on disk
    // before the road reads it.
    std::ofstream(bed.GameDataPath()) << R"({"isRated": true, "other": 1})";
    bed.StartRoad();
    ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
    EXPECT_TRUE(GameDataHandler::Instance->GameData->isRated);
    // The file is rewritten from the record: isRated is kept, while the unknown key "other" and
    // the spacing are gone.
    EXPECT_EQ(ReadAll(bed.GameDataPath()), R"({"isRated":true})");
  }
  // Ends the first launch, so the second builds its objects anew and has to read the file again.
  Engine::Get().Reset();
  std::ofstream(bed.GameDataPath(), std::ios::trunc) << "\x01\x02 not a record";
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  EXPECT_FALSE(GameDataHandler::Instance->GameData->isRated);
  EXPECT_EQ(ReadAll(bed.GameDataPath()), R"({"isRated":false})");
  int asides = 0;
  // The damaged file is kept under a name starting with "GameData.dat.corrupt-". Exactly one is
  // expected, which also shows that the good record of the first launch was not set aside.
  for (auto& entry : std::filesystem::directory_iterator(bed.dataDir()))
    if (entry.path().filename().string().rfind("GameData.dat.corrupt-", 0) == 0) ++asides;
  EXPECT_EQ(asides, 1);
}

TEST_F(StartupRoadTest, AProbeWithoutAnswerGivesUpAfterItsTimeOut) {
  // A listener that stays silent, unlike a refused port, makes the probe wait, so only its own
  // time-out can end it.
  SilentListener silent;
  bed.StartRoad("http://127.0.0.1:" + std::to_string(silent.port()));
  // Set after StartRoad, when the handler exists, and before any frames are run to count towards
  // the time-out.
  InternetHandler::Instance->timeOut = 0.3f;
  auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  EXPECT_TRUE(InternetHandler::Instance->failed);
  EXPECT_GT(InternetHandler::Instance->timer, 0.3f);
  // A loose upper limit for slow machines; the line above holds the wait to more than 0.3 seconds
  // of the probe's own timer.
  EXPECT_LT(waited, 5.0);
  // A probe that runs out of time leads to the same road as a refused one.
  EXPECT_EQ(history(), Road({"Startup", "Login"}));
}

TEST_F(StartupRoadTest, ServerTimeIsFetchedAndCurrentDateTimeAddsTheSecondsSinceStartUp) {
  ASSERT_TRUE(bed.StartServer("05-03-2024#07:08:09"));
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntil([] { return PluginManager::Instance && PluginManager::Instance->currentDateTime; }));
  // The server's text has the day first: "05-03-2024" is the 5th of March.
  EXPECT_EQ(PluginManager::Instance->currentDateTime->ToString(), "2024-03-05 07:08:09");

  // Counted from the application's start, however late the fetch came in.
  Engine::Get().Advance(5);
  DateTime now = PluginManager::Instance->CurrentDateTime();
  // CurrentDateTime is the fetched time plus the seconds since start-up. With 6 seconds on the
  // clock, 07:08:09 gives 07:08:15. The small tolerance is for rounding.
  EXPECT_NEAR(now.SecondsSince(*PluginManager::Instance->currentDateTime), Time::realtimeSinceStartup, 0.002);
  // Makes sure real seconds were added, so the check above can't pass with a difference near zero.
  EXPECT_GE(Time::realtimeSinceStartup, 5.0);
}

// The text has the right shape but names a day that doesn't exist, since February has no 31st. It
// must be refused, not rolled over into March.
TEST_F(StartupRoadTest, AnUnreadableServerTimeFallsBackToTheDevicesTime) {
  ASSERT_TRUE(bed.StartServer("31-02-2024#07:08:09"));
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntil([] { return PluginManager::Instance && PluginManager::Instance->currentDateTime; }));
  EXPECT_LT(std::abs(DateTime::Now().SecondsSince(*PluginManager::Instance->currentDateTime)), 5.0);
  EXPECT_TRUE(Log::Contains("Server time: can't read \"31-02-2024#07:08:09\""));
}

TEST_F(StartupRoadTest, TheInstallPingIsSentOnceAfterItsFirstSuccess) {
  ASSERT_TRUE(bed.StartServer());
  // Two launches against the same server, so its count adds up over both.
  for (int launch = 0; launch < 2; ++launch) {
    Engine::Get().Reset();
    bed.StartRoad();
    ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
    // Reaching "Login" doesn't show that the ping is done, so each launch also waits for the
    // handler to finish before the count is read.
    ASSERT_TRUE(ServicesTestBed::RunUntil([] { return Registry::Get("TrackInstallsHandler.isInitialized").value.AsBool(); }));
  }
  EXPECT_EQ(bed.server()->InstallCount("com.velmora.jexaro"), 1);
  // The stored mark is what keeps the second launch from sending the ping again.
  EXPECT_EQ(Prefs::GetString("CountIncreasedOnInstall"), "Increased");
}

TEST_F(StartupRoadTest, WithoutNetworkReachabilityTheAdNetworksAndThePingAreNotStarted) {
  // Only the reported reachability is overridden. The server still answers, so the probe succeeds
  // and the road goes by way of "BaseScene".
  Network::OverrideReachability(NetworkReachability::NotReachable);
  ASSERT_TRUE(bed.StartServer());
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  EXPECT_EQ(history(), Road({"Startup", "BaseScene", "Login"}));
  EXPECT_EQ(bed.server()->InstallCount("com.velmora.jexaro"), 0);
  // No mark is left when no ping was sent; a mark would wrongly record the install as counted.
  EXPECT_FALSE(Prefs::HasKey("CountIncreasedOnInstall"));
}

TEST_F(StartupRoadTest, ASecondStartupSceneKeepsTheRunningLayer) {
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  // Kept only to compare identity after the second load, which would show a replaced layer even if
  // its state looked the same.
  PluginManager* first = PluginManager::Instance.get();
  SceneManager::LoadScene("Startup");
  // A few frames let the scene load and any surplus copy of the layer be destroyed before the
  // objects are counted.
  Engine::Get().Step(3);
  EXPECT_EQ(PluginManager::Instance.get(), first);
  int facades = 0;
  // Adds one for each object carrying the component. The singleton alone would not reveal a second
  // copy still alive beside it.
  Engine::Get().ForEachObject([&](GameObject& g) { facades += g.GetComponent<PluginManager>() != nullptr; });
  EXPECT_EQ(facades, 1);
}

}  // namespace
