// The façade's operations on a layer built by hand (no road, no network).
#include <gtest/gtest.h>

#include "platform/storage/data_folder.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/json/json.h"
#include "platform/json/json_fields.h"
#include "platform/core/log.h"
#include "platform/native/native_functionalities.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/toast.h"
#include "platform/ui/button.h"
#include "services/game_data_handler.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"
#include "services/velmora_lib_handler_velmora.h"
#include "support/game_process.h"

namespace {

// The tests call the façade directly on a scene that holds only the components they need. Build
// hands out `plugin` and `data` as raw pointers into that scene, so they hold only until the next
// Build or engine reset.
class PluginManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFolder::Set(folder.path());  // the local record is written when the layer goes
    Build(true);
  }
  void TearDown() override {
    // The layer has to go while the data folder is still the temporary one. With the folder
    // restored first, the record written at this point would land in the previous folder.
    Engine::Get().Reset();
    NativeFunctionalities::Reset();
    DataFolder::Set(previousFolder);
  }

  // The façade with its configuration holder and local record; the native bridge optional.
  void Build(bool withBridge) {
    // A test may call Build again for another layer, so the earlier scene is dropped first and
    // both pointers are read afresh below.
    Engine::Get().Reset();
    Log::SetEcho(false);
    Toast::Clear();
    NativeFunctionalities::Reset();
    SceneManager::Register("Services", 0, [withBridge](Scene&) {
      GameObject* g = GameObject::Create("PluginManager");
      // The façade is switched off as soon as it is added. The tests still reach it through
      // Instance and call its methods directly, so they must not count on its being enabled.
      g->AddComponent<PluginManager>()->SetEnabled(false);
      g->AddComponent<ServerDataHandler>();
      g->AddComponent<GameDataHandler>();
      if (withBridge) g->AddComponent<VelmoraLibHandler_Velmora>();
    });
    SceneManager::LoadScene("Services");
    Engine::Get().Step(1);
    plugin = PluginManager::Instance.get();
    data = ServerDataHandler::Instance.get();
    // Both sections start empty and are filled with defaults here, because the tests write into
    // them through `->` and need something to point at.
    data->CommonData.emplace();
    data->BaseData.emplace();
    // Plays the part of a finished configuration load. The rate and share prompts stay shut while
    // this is false.
    data->isInitilized = true;
    GameDataHandler::Instance->InitGameData();
  }

  TempDir folder;
  // Read while the fixture is constructed, before SetUp changes the folder, so it holds the one to
  // give back.
  std::string previousFolder = DataFolder::Path();
  PluginManager* plugin = nullptr;
  ServerDataHandler* data = nullptr;
};

// The two refusals are told apart by their toasts: offline, the network message comes and the ad
// message does not; online, the missing ad is what stops the request.
TEST_F(PluginManagerTest, ARewardedVideoWithNoAdReadyToastsAndPaysNothing) {
  plugin->isInternetAvailable = false;
  plugin->ShowRewardedVideoAd(RewardType_Velmora::Coins);
  plugin->isInternetAvailable = true;
  plugin->ShowRewardedVideoAd(RewardType_Velmora::Coins);
  EXPECT_EQ(Toast::Since(0), (std::vector<std::string>{"Network Not Available", "No Ads please try later..."}));
  // Both requests were for Coins, so a placement that is still Revive shows that a refused request
  // does not leave its reward behind.
  EXPECT_EQ(plugin->RewardPlacement, RewardType_Velmora::Revive);
}

TEST_F(PluginManagerTest, SharingGoesToEachTargetsAppWithItsLink) {
  // The links are given in the order Facebook, WhatsApp, Twitter, while the loop below shares to
  // Twitter before WhatsApp, so a mix-up between the two would show.
  data->BaseData->Share = {"fb-link", "wa-link", "tw-link"};
  plugin->NativeShare(NativeShare::WHATSAPP);  // offline
  EXPECT_EQ(Toast::Since(0), (std::vector<std::string>{"Internet Not Available"}));
  plugin->isInternetAvailable = true;
  NativeFunctionalities::installedApps = {"com.facebook.katana", "com.twitter.android", "com.whatsapp", "com.instagram.android"};
  for (auto target : {NativeShare::FACEBOOK, NativeShare::TWITTER, NativeShare::WHATSAPP, NativeShare::INSTAGRAM, NativeShare::COMMON})
    plugin->NativeShare(target);
  // Five entries for five online calls also prove that the offline call shared nothing. Instagram
  // has no link of its own and takes the Facebook one; COMMON names no app and offers the store
  // page through the chooser.
  EXPECT_EQ(NativeFunctionalities::shares,
            (std::vector<std::string>{"com.facebook.katana fb-link", "com.twitter.android tw-link", "com.whatsapp wa-link",
                                      "com.instagram.android fb-link",
                                      "chooser https://play.google.com/store/apps/details?id=com.velmora.jexaro"}));
}

TEST_F(PluginManagerTest, AMissingShareAppIsToldForTheFourKnownApps) {
  // Sharing to apps the phone doesn't have: the helper answers for each one.
  plugin->isInternetAvailable = true;
  // With only Twitter installed, four calls must give three toasts and one share.
  NativeFunctionalities::installedApps = {"com.twitter.android"};
  for (auto target : {NativeShare::FACEBOOK, NativeShare::WHATSAPP, NativeShare::TWITTER, NativeShare::INSTAGRAM})
    plugin->NativeShare(target);
  EXPECT_EQ(Toast::Since(0),
            (std::vector<std::string>{"Facebook App Not Installed", "WhatsApp  Not Installed", "Instagram App Not Installed"}));
  EXPECT_EQ(NativeFunctionalities::shares.size(), 1u);
  // The answer for any other package says nothing.
  for (const char* package : {"com.twitter.android", "com.other"})
    NativeFunctionalities::SendToReceiver("PluginManager", "OnShareAppNotFound", package);
  // Skips the three toasts from above. The message is sent straight to the receiver, so Twitter is
  // reported missing although it is installed: the answer depends on the package name alone.
  // "com.other" adds no toast.
  EXPECT_EQ(Toast::Since(3), (std::vector<std::string>{"Twitter App Not Installed"}));
}

TEST_F(PluginManagerTest, MoreGamesOpensAPackageOrAPublisherSearch) {
  // One setting serves both uses: a package name opens that game's store page, while a name such
  // as "Velmora Games" becomes a publisher search, with its space passed on as it is.
  data->CommonData->MoreGames = "com.velmora.megaramp";
  plugin->MoreGames();
  data->CommonData->MoreGames = "Velmora Games";
  plugin->MoreGames();
  EXPECT_EQ(NativeFunctionalities::openedURLs, (std::vector<std::string>{"market://details?id=com.velmora.megaramp",
                                                                         "market://search?q=pub:Velmora Games"}));
}

TEST_F(PluginManagerTest, TheRatePromptOpensOnItsLevelsUntilThePlayerRates) {
  data->BaseData->RatePopUp = {true, {3, 7, 10}, "", 100};
  // Level 6 is not in the list 3, 7, 10, so nothing opens; 7 is the first call that matches.
  plugin->ShowRatePopUp(6);
  EXPECT_EQ(GameObject::Find("NativeAlertDialog"), nullptr);
  plugin->ShowRatePopUp(7);
  GameObject* dialog = GameObject::Find("NativeAlertDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Registry::Get("NativeAlertDialog.message").value, Value("Please Rate this game"));
  // The player presses "Rate US".
  GameObject* yes = GameObject::Find("NativeDialogYes");
  ASSERT_NE(yes, nullptr);
  ASSERT_TRUE(yes->GetComponent<Button>()->Press());
  Engine::Get().Step(1);
  EXPECT_TRUE(GameDataHandler::Instance->GameData->isRated);
  EXPECT_EQ(NativeFunctionalities::openedURLs, (std::vector<std::string>{"market://details?id=com.velmora.jexaro"}));
  EXPECT_EQ(GameObject::Find("NativeAlertDialog"), nullptr);
  // Level 10 is in the list and would open the prompt, so only the rating stored by the press can
  // keep it shut.
  plugin->ShowRatePopUp(10);
  EXPECT_EQ(GameObject::Find("NativeAlertDialog"), nullptr);
}

TEST_F(PluginManagerTest, ThePromptsWaitForTheConfiguration) {
  data->isInitilized = false;
  // Level 5 is listed from the start, so the two ShowSharePopUp(5) calls differ only in the
  // initialised flag.
  data->BaseData->SharePopUp.levelNumbers = {5};
  plugin->ShowRatePopUp();
  plugin->ShowSharePopUp(5);
  EXPECT_EQ(GameObject::Find("NativeAlertDialog"), nullptr);
  data->isInitilized = true;
  plugin->ShowSharePopUp(5);
  EXPECT_NE(GameObject::Find("NativeAlertDialog"), nullptr);
  // The rate and share prompts use the same dialog object name, so the type is what tells which
  // one opened.
  EXPECT_EQ(VelmoraLibHandler_Velmora::Instance->nativeDialogType, NativeDialogType::SHAREPOPUP);
}

TEST_F(PluginManagerTest, WithoutTheNativeBridgeTheHelperOperationsDoNothing) {
  // SetUp has already built a layer with the bridge; this one replaces it. Going online afterwards
  // rules out the offline refusals, so the absent bridge is what the calls run into.
  Build(false);
  plugin->isInternetAvailable = true;
  plugin->ShowToast("hello");
  plugin->ShowLoading();
  plugin->NativeShare(NativeShare::COMMON);
  plugin->ShowRatePopUp();
  plugin->ShowRewardedVideoAd(RewardType_Velmora::Coins);
  // Even the "no ads" toast of the rewarded video has to stay away here.
  EXPECT_EQ(Toast::Count(), 0u);
  EXPECT_FALSE(NativeFunctionalities::loadingShown);
  EXPECT_TRUE(NativeFunctionalities::shares.empty());
  EXPECT_EQ(GameObject::Find("NativeAlertDialog"), nullptr);
}

TEST_F(PluginManagerTest, TheArchitectureIsTheFirstThreeLettersOfOsArchUpperCased) {
  auto* lib = VelmoraLibHandler_Velmora::Instance.get();
  // The letters are cut, not interpreted: "aarch64" gives "AAR" and not "ARM".
  for (auto [arch, expected] : {std::pair{"x86_64", "X86"}, {"armv7l", "ARM"}, {"aarch64", "AAR"}, {"mips", "MIP"}, {"", ""}}) {
    NativeFunctionalities::OverrideSystemProperty("os.arch", arch);
    EXPECT_EQ(lib->GetArchitecture(), expected) << arch;
  }
  // Removing the override lets the machine running the test answer, so only a non-empty value can
  // be expected.
  NativeFunctionalities::OverrideSystemProperty("os.arch", std::nullopt);
  EXPECT_FALSE(NativeFunctionalities::GetSystemProperty("os.arch").empty());
}

TEST(PackagedConfigurationTest, ThePackagedCopiesHoldTheReferenceDefaults) {
  Engine::Get().Reset();
  Log::SetEcho(false);
  SceneManager::Register("Services", 0, [](Scene&) { GameObject::Create("PluginManager")->AddComponent<PluginManager>()->SetEnabled(false); });
  SceneManager::LoadScene("Services");
  Engine::Get().Step(1);
  // The log is searched from this position on, so lines written while the scene was loading cannot
  // satisfy the checks.
  std::size_t logStart = Log::Count();
  PluginManager::Instance->CreateDefaultServerJSON();
  auto common = ServerDataHandler::ReadDocument<CommonData>("CommonData", std::nullopt, "CommonData");
  auto base = ServerDataHandler::ReadDocument<BaseData>("BaseData", std::nullopt, "BaseData");
  // Both documents are written back to text in the same way as the logged defaults, so a single
  // differing field makes the search fail.
  EXPECT_TRUE(Log::Contains("Default CommonData: " + Json::Dump(JsonFieldWriter::Write(common)), logStart));
  EXPECT_TRUE(Log::Contains("Default BaseData: " + Json::Dump(JsonFieldWriter::Write(base)), logStart));
  // The comparison above would also pass if both sides were wrong in the same way; these two
  // checks pin actual values.
  EXPECT_EQ(base.MenuAds, (std::vector<ADS>{ADS::ADMOB, ADS::VELMORA}));
  EXPECT_FALSE(base.version.has_value());
  // This test has no fixture to tear its scene down, so it does so itself.
  Engine::Get().Reset();
}

}  // namespace
