// The house ad from its download at start-up to the picture in "BaseScene", and the start-up
// road's wait for the menu ad.
#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/native/native_functionalities.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/toast.h"
#include "services/ads/velmora_ad_handler_velmora.h"
#include "services/date_time.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"
#include "platform/json/json.h"
#include "platform/sdk/ad_service/ad_service.h"
#include "services/services_test_bed.h"

namespace {

// Binary mode keeps the bytes as they are, so two pictures can be compared exactly. A file that is
// not there reads as an empty string rather than an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Common(const std::string& landscape, const std::string& portrait) {
  return R"({"MenuAd": {"excludeMenuAds": ["com.velmora.other"], "VelmoraAd": {"Landscape_Link": ")" + landscape +
         R"(", "Portrait_Link": ")" + portrait + R"(", "PackageName": "com.test.advertised"}}})";
}
// The literal is written before a server runs, so it carries a {{BASE_URL}} mark where the address
// belongs.
const std::string kServedCommon = Common("{{BASE_URL}}/ads/land.jpg", "{{BASE_URL}}/ads/port.jpg");
const char* kHouseFirst = R"({"MenuAds": [0], "AdsDelay": {"AdToAdDelay": 30}})";

// Counts back whole days from today's midnight, then forward by hours. DayText(1, 23) is -86400 +
// 82800 = -3600 seconds, which is 23:00 yesterday; DayText(0, 0) is midnight today.
std::string DayText(int daysAgo, int hour) {
  DateTime now = DateTime::Now();
  DateTime midnight = *DateTime::FromFields(now.Year(), now.Month(), now.Day(), 0, 0, 0);
  return midnight.AddSeconds(-86400.0 * daysAgo + 3600.0 * hour).ToString();
}

// The fixture holds no bed of its own: each test makes one, and the loops make a new one on each
// pass, so no pass leans on the bed of the one before.
class HouseAdTest : public ::testing::Test {
 protected:
  // Has to run before StartRoad, which fetches what is served here. The portrait file is plain
  // text, so a test can tell by its content which of the two links was fetched.
  void Serve(ServicesTestBed& bed, const std::string& common = kServedCommon, const char* base = kHouseFirst) {
    bed.Serve("CommonData", common);
    bed.Serve("BaseData", base);
    bed.ServeFile("ads/land.jpg", ReadAll(JEXARO_SOURCE_DIR "/tools/data/ads/velmora_ad.jpg"));
    bed.ServeFile("ads/port.jpg", "portrait picture");
    ASSERT_TRUE(bed.StartServer());
  }
  // A panel that exists but is switched off, itself or through a parent, counts as not shown.
  static bool PanelShown() {
    GameObject* panel = GameObject::Find("MenuAd");
    return panel && panel->activeInHierarchy();
  }
  // Searches the toasts from the very first, so a case that expects no download also needs the
  // toasts of the case before to be gone.
  static bool Downloaded() {
    auto toasts = Toast::Since(0);
    return std::find(toasts.begin(), toasts.end(), "MenuAd Download Completed") != toasts.end();
  }
};

// A download is due when there is no record, when the recorded game differs from the advertised
// one, or when the recorded day is not today. "Late yesterday" shows that the calendar day decides
// and not 24 hours: at 10:00 that record is 11 hours old and still leads to a download.
TEST_F(HouseAdTest, ThePictureIsDownloadedOncePerCalendarDayPerAdvertisedGame) {
  const struct {
    const char* name;
    const char* storedPackage;  // nullptr: never downloaded
    std::string storedDay;
    bool downloads;
  } cases[] = {
      {"first run", nullptr, "", true},
      {"earlier today", "com.test.advertised", DayText(0, 0), false},
      {"late yesterday", "com.test.advertised", DayText(1, 23), true},
      {"another game today", "com.test.other", DayText(0, 0), true},
  };
  for (const auto& c : cases) {
    ServicesTestBed bed;
    Serve(bed);
    // Both keys are written after the bed is made and before the road starts. In the first case
    // neither is written, which is how a device that has downloaded nothing looks.
    if (c.storedPackage) {
      Prefs::SetString("previous_pkg", c.storedPackage);
      Prefs::SetString("last_download_time", c.storedDay);
    }
    bed.StartRoad();
    ASSERT_TRUE(ServicesTestBed::RunUntil([] { return SceneManager::ActiveSceneName() != "Startup"; })) << c.name;
    EXPECT_EQ(Downloaded(), c.downloads) << c.name;
    // The stored records come without a picture file, so a file found here can only come from this
    // run.
    EXPECT_EQ(std::filesystem::exists(VelmoraAdHandler_Velmora::PicturePath()), c.downloads) << c.name;
    if (c.downloads) {
      EXPECT_EQ(Prefs::GetString("previous_pkg"), "com.test.advertised") << c.name;
      // The stored time is today's midnight, not the moment of the download.
      EXPECT_EQ(Prefs::GetString("last_download_time"), DayText(0, 0)) << c.name;
    }
  }
}

TEST_F(HouseAdTest, ThePictureShowsInBaseSceneATapOpensItsStorePageAndCloseOrReturnGoesOn) {
  for (bool byCloseButton : {true, false}) {
    ServicesTestBed bed;
    Serve(bed);
    bed.StartRoad();
    ASSERT_TRUE(ServicesTestBed::RunUntil(PanelShown));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "BaseScene");
    GameObject* picture = GameObject::Find("MenuAdPicture");
    ASSERT_NE(picture, nullptr);
    // The sprite is the path of the downloaded file itself, so the content check below covers what
    // is on screen.
    EXPECT_EQ(picture->GetComponent<Image>()->sprite, VelmoraAdHandler_Velmora::PicturePath());
    EXPECT_EQ(picture->GetComponent<RectTransform>()->sizeDelta.x, 600);
    EXPECT_EQ(picture->GetComponent<RectTransform>()->sizeDelta.y, 372);
    EXPECT_EQ(ReadAll(VelmoraAdHandler_Velmora::PicturePath()), ReadAll(JEXARO_SOURCE_DIR "/tools/data/ads/velmora_ad.jpg"));

    ASSERT_TRUE(picture->GetComponent<Button>()->Press());
    EXPECT_EQ(NativeFunctionalities::openedURLs, std::vector<std::string>{"market://details?id=com.test.advertised"});
    // Two frames run after the tap, so a scene change set off by it would have shown by now.
    Engine::Get().Step(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "BaseScene") << "the picture stays until the player comes back";
    if (byCloseButton) {
      ASSERT_TRUE(GameObject::Find("MenuAdClose")->GetComponent<Button>()->Press());
    } else {
      // Going to the store and back reaches the game as a pause followed by a resume; the pair has
      // to end the ad as the close button does.
      Engine::Get().SendApplicationPause(true);
      Engine::Get().SendApplicationPause(false);  // back from the store
    }
    ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
    EXPECT_EQ(SceneManager::History(), (std::vector<std::string>{"Startup", "BaseScene", "Login"}));
  }
}

// A new player goes from the start-up straight on: the first ad comes after the tutorial.
TEST_F(HouseAdTest, ANewPlayersFirstStartShowsNoMenuAd) {
  ServicesTestBed bed;
  // Removed after the bed is made and before the road starts; this is what sets the run apart from
  // the one above, where the ad shows.
  Prefs::DeleteKey("IsTutorialDone");
  Serve(bed);
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(SceneManager::History(), (std::vector<std::string>{"Startup", "BaseScene", "Login"}));
  // Shows that the ad was held back on purpose, and not merely missed by the check for the panel.
  EXPECT_TRUE(Log::Contains("Interstitial held back: the tutorial is not done"));
}

TEST_F(HouseAdTest, APortraitGameUsesThePortraitPictureAtItsSize) {
  ServicesTestBed bed;
  Serve(bed);
  bed.StartRoad();
  // Set right after StartRoad and before RunUntil runs the road on, so the flag is in place when
  // the picture's link and size are chosen.
  PluginManager::Instance->isPotraitGame = true;
  ASSERT_TRUE(ServicesTestBed::RunUntil(PanelShown));
  EXPECT_EQ(ReadAll(VelmoraAdHandler_Velmora::PicturePath()), "portrait picture");
  auto size = GameObject::Find("MenuAdPicture")->GetComponent<RectTransform>()->sizeDelta;
  EXPECT_EQ(size.x, 338);
  EXPECT_EQ(size.y, 600);
}

TEST_F(HouseAdTest, AnHttpsPictureIsFetchedOverHttpsAndAFailedDownloadStillGoesOn) {
  ServicesTestBed bed;
  // The services server answers plain http only, so a picture kept on https can't be fetched.
  std::string https = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/ads/land.jpg";
  // Both links are the same, so the outcome does not depend on the orientation.
  Serve(bed, Common(https, https));
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  // The logged link still begins with https, so it was not turned into http on the way.
  EXPECT_TRUE(Log::Contains("House ad: the picture " + https + " did not download"));
  EXPECT_FALSE(std::filesystem::exists(VelmoraAdHandler_Velmora::PicturePath()));
  // No day is stored after a failure. As the first test shows, a start without a record downloads,
  // so the next one tries again.
  EXPECT_FALSE(Prefs::HasKey("last_download_time"));
}

// The menu ad's patience is wall clock: frames that run far faster than the clock (a headless
// game with nothing in flight) do not spend it.
TEST_F(HouseAdTest, AnAdMobMenuAdThatNeverAnswersHoldsTheRoadForItsPatienceOnTheWallClock) {
  // Pins the default before the test shortens it.
  EXPECT_EQ(PluginManager::StartupAdAnswerTimeout, 10.0f);
  ServicesTestBed bed;
  Serve(bed, kServedCommon, R"({"MenuAds": [2], "InterstitialAds": [2], "AdsDelay": {"AdToAdDelay": 30}})");
  Value config;
  std::string error;
  ASSERT_TRUE(Json::Parse(R"({"admob": {"interstitial": {"answers": false}}})", config, error));
  AdService::Get().Configure(config);
  const float patience = PluginManager::StartupAdAnswerTimeout;
  PluginManager::StartupAdAnswerTimeout = 3;  // kept short so the test is quick
  bed.StartRoad();
  ASSERT_TRUE(ServicesTestBed::RunUntil([] { return ServerDataHandler::Instance && ServerDataHandler::Instance->isInitilized; }));
  auto waiting = std::chrono::steady_clock::now();
  // Thirty seconds of game time are ten times the patience of 3, so a wait counted in frame time
  // would have ended here.
  Engine::Get().Advance(30);  // half a minute of the game's clock, in a blink of the wall's
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Startup");
  EXPECT_FALSE(Log::Contains("gave no answer"));
  bool left = ServicesTestBed::RunUntil([] { return SceneManager::ActiveSceneName() != "Startup"; }, 8);
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - waiting).count();
  // Put back ahead of the ASSERT below, which would leave the test at once; the value is static
  // and would reach later tests.
  PluginManager::StartupAdAnswerTimeout = patience;
  ASSERT_TRUE(left);
  // The bound is a little under 3 because this clock starts when the test sees isInitilized, which
  // can be a moment after the road began to wait.
  EXPECT_GE(waited, 2.9);
  EXPECT_LT(waited, 6.0);
  EXPECT_TRUE(Log::Contains("The start-up menu ad gave no answer in 3 s"));
  ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
  EXPECT_EQ(SceneManager::History(), (std::vector<std::string>{"Startup", "BaseScene", "Login"}));
}

}  // namespace
