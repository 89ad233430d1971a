// The native bridge on a layer built by hand: the back key and the exit page, the page's
// messages, the star-rating popup and the progress dialog.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/native/native_alert_dialog.h"
#include "platform/native/native_functionalities.h"
#include "platform/native/native_web_view.h"
#include "platform/sdk/sdk_requests.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/ui/toast.h"
#include "services/game_data_handler.h"
#include "services/plugin_manager.h"
#include "services/rate_pop_up_velmora.h"
#include "services/server_data_handler.h"
#include "services/services_test_bed.h"
#include "services/velmora_lib_handler_velmora.h"
#include "services_server.h"
#include "support/game_process.h"

namespace {

// Builds the services layer without the start-up road. PluginManager is added disabled, and the
// data the road would have fetched is filled in by hand, so each test starts from a known, ready
// state.
class NativeBridgeTest : public ::testing::Test {
 protected:
  // The order matters: the engine is reset before scenes are registered, the data folder is set
  // before the record is read, and the exit links are in place before LoadWebView fetches the
  // page.
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    Engine::Get().Reset();
    Log::SetEcho(false);
    Toast::Clear();
    NativeFunctionalities::Reset();
    DataFolder::Set(folder.path());
    // All four components sit on one object named "PluginManager", the name to which the tests
    // address the bridge's messages.
    SceneManager::Register("Services", 0, [](Scene&) {
      GameObject* g = GameObject::Create("PluginManager");
      g->AddComponent<PluginManager>()->SetEnabled(false);
      g->AddComponent<ServerDataHandler>();
      g->AddComponent<GameDataHandler>();
      g->AddComponent<VelmoraLibHandler_Velmora>();
    });
    // These scenes are empty because the back key's behaviour depends on their names and not on
    // what they hold.
    for (const char* scene : {"BaseScene", "SampleScene", "Menu"}) SceneManager::Register(scene, -1, [](Scene&) {});
    SceneManager::LoadScene("Services");
    Engine::Get().Step(1);
    // The raw pointers are taken after the scene has been loaded and stepped. They stay in use
    // after Open changes the scene, so the tests rely on the services object outliving that
    // change.
    plugin = PluginManager::Instance.get();
    lib = VelmoraLibHandler_Velmora::Instance.get();
    auto* data = ServerDataHandler::Instance.get();
    data->CommonData.emplace();
    data->BaseData.emplace();
    // Both links lead to the same page, so the orientation makes no difference to these tests.
    data->CommonData->ExitPage = {server.BaseURL() + "/exit/index.html", server.BaseURL() + "/exit/index.html"};
    data->isInitilized = true;
    // Gives GameData a value; the tests write to its isRated without checking for null.
    GameDataHandler::Instance->InitGameData();
    lib->LoadWebView();
    plugin->isInternetAvailable = true;
  }
  // The engine is reset first, so the services are gone before the data folder goes back to its
  // former place. The temporary folder is a member and outlives this step.
  void TearDown() override {
    Engine::Get().Reset();
    NativeFunctionalities::Reset();
    DataFolder::Set(previousFolder);
  }
  // One frame with the key down and one with it up, so that a second call counts as a new press
  // and not as the same key still held.
  void BackKey() {
    Input::SetKey("Escape", true);
    Engine::Get().Step(1);
    Input::SetKey("Escape", false);
    Engine::Get().Step(1);
  }
  void Open(const std::string& scene) {
    SceneManager::LoadScene(scene);
    Engine::Get().Step(2);
  }
  // Looks for the view's object itself. The tests check it beside isWebViewShown, which is the
  // handler's own flag, so the two cannot drift apart unnoticed.
  static bool PageOnScreen() { return GameObject::Find("NativeWebView") != nullptr; }
  // The preloaded exit page has come in from the server.
  static bool PageArrived() { return ServicesTestBed::RunUntil([] { return NativeWebView::IsReady(); }, 5); }

  ServicesServer server{{JEXARO_SOURCE_DIR "/tools/data", std::nullopt}};
  TempDir folder;
  // Read while the fixture is constructed, before SetUp points the data folder elsewhere.
  std::string previousFolder = DataFolder::Path();
  PluginManager* plugin = nullptr;
  VelmoraLibHandler_Velmora* lib = nullptr;
};

TEST_F(NativeBridgeTest, TheBackKeyShowsAndHidesTheExitPageOnlineButNotOnTheStartUpScenes) {
  for (const char* scene : {"BaseScene", "SampleScene"}) {
    Open(scene);
    BackKey();
    EXPECT_FALSE(lib->isWebViewShown) << scene;
    EXPECT_FALSE(NativeFunctionalities::webViewShown) << scene;
  }
  Open("Menu");
  // Without this wait the press could come before the page has loaded, and the exit question would
  // open in its place.
  ASSERT_TRUE(PageArrived());
  BackKey();
  EXPECT_TRUE(lib->isWebViewShown);
  ASSERT_TRUE(PageOnScreen());
  auto* view = GameObject::Find("NativeWebView")->GetComponent<NativeWebView>();
  std::vector<std::string> hrefs;
  for (const auto& link : view->links) hrefs.push_back(link.href);
  // Each href is also the message that WebViewCallback receives when the link is used: three
  // package names, then the rate, stay and quit answers.
  EXPECT_EQ(hrefs, (std::vector<std::string>{"com.velmora.megaramp", "com.velmora.monstertrucks", "com.velmora.citydrift", "rateit",
                                             "no", "close"}));
  BackKey();
  EXPECT_FALSE(lib->isWebViewShown);
  EXPECT_FALSE(PageOnScreen());
  // Offline the back key asks before quitting.
  plugin->isInternetAvailable = false;
  // The page has already been loaded at this point, so it is the lost connection alone that turns
  // the press into a question.
  BackKey();
  EXPECT_FALSE(PageOnScreen());
  ASSERT_NE(GameObject::Find("NativeAlertDialog"), nullptr);
  EXPECT_EQ(Registry::Get("NativeAlertDialog.message").value, Value("Do you want to exit?"));
  // The answer that comes back is just "yes" or "no", so this type is what tells which question it
  // belongs to. Here "yes" means quit.
  EXPECT_EQ(lib->nativeDialogType, NativeDialogType::EXITPAGE);
  ASSERT_TRUE(Registry::Call("NativeAlertDialog.Answer", {Value("yes")}).ok);
  EXPECT_TRUE(Engine::Get().quitRequested());
}

TEST_F(NativeBridgeTest, ThePagesMessagesCloseHideRateOrOpenAGame) {
  Open("Menu");
  ASSERT_TRUE(PageArrived());
  BackKey();
  ASSERT_TRUE(ServicesTestBed::RunUntil(PageOnScreen, 5));
  // "rateit" and any other message leave the page up.
  NativeFunctionalities::SendToReceiver("PluginManager", "WebViewCallback", "rateit");
  // A message that is none of the known words is taken as a package name and opens that game's
  // store page, while "rateit" opens this game's own.
  NativeFunctionalities::SendToReceiver("PluginManager", "WebViewCallback", "com.velmora.citydrift");
  EXPECT_EQ(NativeFunctionalities::openedURLs, (std::vector<std::string>{"market://details?id=com.velmora.jexaro",
                                                                         "market://details?id=com.velmora.citydrift"}));
  EXPECT_TRUE(lib->isWebViewShown);
  // "no" takes the page down and keeps the game running, unlike "close" further down.
  NativeFunctionalities::SendToReceiver("PluginManager", "WebViewCallback", "no");
  Engine::Get().Step(1);
  EXPECT_FALSE(lib->isWebViewShown);
  EXPECT_FALSE(PageOnScreen());
  EXPECT_FALSE(Engine::Get().quitRequested());

  // Changed in memory alone. The file checked below can hold true only if "close" saves the record
  // as it quits.
  GameDataHandler::Instance->GameData->isRated = true;
  NativeFunctionalities::SendToReceiver("PluginManager", "WebViewCallback", "close");
  EXPECT_TRUE(Engine::Get().quitRequested());
  std::ifstream record(folder.path() + "/GameData.dat");
  std::stringstream text;
  text << record.rdbuf();
  EXPECT_EQ(text.str(), R"({"isRated":true})");
}

// A page that has not arrived is never shown half empty: the exit question stands in for it.
TEST_F(NativeBridgeTest, AnExitPageThatCantBeLoadedGivesWayToTheExitDialog) {
  // The second LoadWebView call is needed because SetUp has already asked for the good page.
  ServerDataHandler::Instance->CommonData->ExitPage.Landscape_Link = server.BaseURL() + "/exit/missing.html";
  lib->LoadWebView();
  Open("Menu");
  // The load fails some frames later, so the test waits for the log line before it presses the
  // key.
  ASSERT_TRUE(ServicesTestBed::RunUntil([] { return Log::Contains("Web view: cannot load"); }, 5));
  BackKey();
  // Five more frames give a late page the chance to appear, which it must not.
  Engine::Get().Step(5);
  EXPECT_FALSE(PageOnScreen());
  EXPECT_FALSE(lib->isWebViewShown);
  ASSERT_NE(GameObject::Find("NativeAlertDialog"), nullptr);
  EXPECT_EQ(Registry::Get("NativeAlertDialog.message").value, Value("Do you want to exit?"));
  EXPECT_EQ(lib->nativeDialogType, NativeDialogType::EXITPAGE);
  // The next press is the dialog's: it closes, no page opens behind it.
  BackKey();
  // Back counts as refusing the question: the dialog goes away and no quit is asked for.
  EXPECT_EQ(GameObject::Find("NativeAlertDialog"), nullptr);
  EXPECT_FALSE(PageOnScreen());
  EXPECT_FALSE(Engine::Get().quitRequested());
}

// Rating from any prompt marks the game rated for every prompt: the level's rate prompts, the
// configured dialog and the star popup all ask no more.
TEST_F(NativeBridgeTest, RatingFromAnyPromptMarksTheGameRatedForAll) {
  // Each entry rates by another road, and the same checks follow for all of them. The lambdas run
  // later, through p.rate(), after both records have been cleared.
  const struct {
    const char* prompt;
    std::function<void()> rate;
  } prompts[] = {
      {"the rate dialog's yes", [&] {
         lib->ShowAlertDialog("Please Rate this game", "Rate US", "Cancel", NativeDialogType::RATEPOPUP);
         // The answer is sent as a message, past the dialog's own buttons, so the dialog may still
         // be open afterwards; the loop below closes it.
         NativeFunctionalities::SendToReceiver("PluginManager", "AlertCallback", "yes");
       }},
      {"the exit page's rate link", [] { NativeFunctionalities::SendToReceiver("PluginManager", "WebViewCallback", "rateit"); }},
      {"the star popup's rate", [&] { RatePopUp_Velmora::Create(plugin->gameObject)->RateButtonClicked(); }},
      {"the star popup's thanks", [&] { RatePopUp_Velmora::Create(plugin->gameObject)->ThankYouButtonClicked(); }},
      {"the level's own prompt", [] { PluginManager::MarkGameRated(); }},
  };
  // The configured prompt is switched on and lists 7, the number passed to ShowRatePopUp below, so
  // its silence there comes from the rating and not from the settings.
  ServerDataHandler::Instance->BaseData->RatePopUp = {true, {3, 7, 10}, "Rate us", 100};
  for (const auto& p : prompts) {
    SCOPED_TRACE(p.prompt);
    // A rating is kept in two places, the RateGiven preference and isRated in the game record.
    // Both are cleared, or the entry before would make this one pass.
    Prefs::DeleteKey("RateGiven");
    GameDataHandler::Instance->GameData->isRated = false;
    ASSERT_FALSE(PluginManager::IsGameRated());
    p.rate();
    // Closes one dialog per pass and steps a frame so that it is really gone before the next
    // search. Leftovers would spoil the check that no new prompt opens. "no" is used so that this
    // clean-up does not rate the game.
    for (GameObject* g = GameObject::Find("NativeAlertDialog"); g; g = GameObject::Find("NativeAlertDialog")) {
      g->GetComponent<NativeAlertDialog>()->Answer("no");
      Engine::Get().Step(1);
    }
    EXPECT_EQ(Prefs::GetInt("RateGiven"), 1) << "the level-complete page's prompt reads this";
    EXPECT_TRUE(GameDataHandler::Instance->GameData->isRated) << "the configured prompt reads this";
    plugin->ShowRatePopUp(7);
    EXPECT_EQ(GameObject::Find("NativeAlertDialog"), nullptr) << "the configured prompt asks no more";
  }
  // The store's own record of a rating from an older version counts too.
  Prefs::DeleteKey("RateGiven");
  GameDataHandler::Instance->GameData->isRated = true;
  EXPECT_TRUE(PluginManager::IsGameRated());
}

TEST_F(NativeBridgeTest, TheStarPopupThanksLowRatingsAndSendsGoodOnesToTheStore) {
  auto* popup = RatePopUp_Velmora::Create(plugin->gameObject);
  // A star is lit when its first child is active, so the count adds up the active ones.
  auto highlighted = [&] {
    int n = 0;
    for (auto& star : popup->Stars) n += star->transform.GetChild(0)->gameObject()->activeSelf();
    return n;
  };
  popup->Open();
  Engine::Get().Step(1);
  EXPECT_EQ(highlighted(), 0);
  // The argument counts from zero, so 2 is the third star and lights three. Three stars bring the
  // thank-you button; the fourth, index 3, brings the rate button instead.
  popup->OnStarClicked(2);
  EXPECT_EQ(popup->selectedStars, 3);
  EXPECT_EQ(highlighted(), 3);
  EXPECT_TRUE(popup->ThankYouButton->activeSelf());
  EXPECT_FALSE(popup->RateButton->activeSelf());
  popup->OnStarClicked(0);  // stars only go up
  EXPECT_EQ(popup->selectedStars, 3);
  popup->OnStarClicked(3);
  EXPECT_TRUE(popup->RateButton->activeSelf());
  EXPECT_FALSE(popup->ThankYouButton->activeSelf());
  // Does three things at once: hides the popup, marks the game rated and opens the store page.
  popup->RateButtonClicked();
  EXPECT_FALSE(popup->gameObject->activeSelf());
  EXPECT_TRUE(GameDataHandler::Instance->GameData->isRated);
  EXPECT_EQ(NativeFunctionalities::openedURLs, (std::vector<std::string>{"market://details?id=com.velmora.jexaro"}));
  // Shown again, every star starts dark.
  popup->Open();
  Engine::Get().Step(1);
  EXPECT_EQ(highlighted(), 0);
  // Still one opened address, the one from RateButtonClicked above: the thank-you button sends
  // nobody to the store.
  popup->ThankYouButtonClicked();
  EXPECT_EQ(NativeFunctionalities::openedURLs.size(), 1u);
}

TEST_F(NativeBridgeTest, TheProgressDialogIsDrawnUntilDismissed) {
  plugin->ShowLoading();
  plugin->ShowLoading();
  // A second call while the dialog is up adds no second one.
  EXPECT_EQ(GameObject::FindAllByName("NativeProgressDialog").size(), 1u);
  // One call ends both ShowLoading calls, so they are not counted against each other. The frame
  // after it lets the object go before the search.
  plugin->OnNoAdsFound();
  Engine::Get().Step(1);
  EXPECT_EQ(GameObject::Find("NativeProgressDialog"), nullptr);
  EXPECT_FALSE(NativeFunctionalities::loadingShown);
}

}  // namespace
