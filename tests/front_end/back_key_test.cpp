// The back key answers one page per press, the topmost: an ad on screen, then the phone's own
// dialog or exit page, then a popup's back button, then the screen's own back; a screen without
// a back of its own (the main menu) gets the exit page online and the exit dialog offline.
#include <chrono>
#include <thread>

#include "front_end/front_end_fixture.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/json/json.h"
#include "platform/native/native_web_view.h"
#include "platform/sdk/ad_service/ad_service.h"
#include "platform/ui/back_button.h"
#include "platform/ui/ui_factory.h"
#include "results/level_complete.h"
#include "results/results_screens.h"
#include "run/pause_g_handler.h"
#include "scenes/menu_scene.h"
#include "services/plugin_manager.h"
#include "services/velmora_lib_handler_velmora.h"
#include "services_server.h"
#include "support/ad_networks.h"

namespace front_end_test {
namespace {

class BackKeyTest : public FrontEndFixture {
 protected:
  void TearDown() override {
    ResetAdNetworks();
    FrontEndFixture::TearDown();
  }
  // The services layer as the start-up scene leaves it, its bridge listening to the back key.
  static PluginManager* LiveServices(bool online) {
    GameObject* layer = GameObject::Create("PluginManager");
    GameObject::DontDestroyOnLoad(layer);
    auto* plugin = layer->AddComponent<PluginManager>();
    plugin->SetEnabled(false);
    layer->AddComponent<VelmoraLibHandler_Velmora>();
    plugin->isInternetAvailable = online;
    return plugin;
  }
  static void PressBack() {
    Input::SetKey("Escape", true);
    Engine::Get().Step(1);
    Input::SetKey("Escape", false);
    Engine::Get().Step(1);
  }
  static int Dialogs() {
    int n = 0;
    for (GameObject* g : GameObject::FindAllByName("NativeAlertDialog")) n += g->IsAlive() && g->activeInHierarchy();
    return n;
  }
  static bool PageShown() { return Visible("NativeWebView"); }
  // Preloads the exit page as the bridge does once the configuration is in, and waits for the
  // page's answer.
  static bool PreloadExitPage(const std::string& url) {
    NativeFunctionalities helper;
    helper.Call("showWebView", {url, "PluginManager"});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!NativeWebView::IsReady()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Engine::Get().Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

TEST_F(BackKeyTest, OfflineTheMainMenuAsksWhetherToLeaveAndTheNextPressAnswersNo) {
  Prefs::SetInt("isWelcomeShown", 1);
  LiveServices(false);
  Open("MenuScreen", BuildMenuScene);
  PressBack();
  EXPECT_FALSE(Engine::Get().quitRequested()) << "the menu no longer quits at once";
  ASSERT_EQ(Dialogs(), 1);
  EXPECT_TRUE(Visible("NativeDialogYes"));
  PressBack();
  EXPECT_EQ(Dialogs(), 0) << "the dialog is the topmost page: the press closes it and opens nothing";
  EXPECT_FALSE(Engine::Get().quitRequested());
  EXPECT_TRUE(Visible("MainPage"));
}

TEST_F(BackKeyTest, OnlineTheMainMenuShowsTheExitPageAndThePressAfterClosesIt) {
  ServicesServer server({JEXARO_SOURCE_DIR "/tools/data"});
  ASSERT_TRUE(server.Start());
  Prefs::SetInt("isWelcomeShown", 1);
  LiveServices(true);
  Open("MenuScreen", BuildMenuScene);
  ASSERT_TRUE(PreloadExitPage(server.BaseURL() + "/exit/index.html"));
  PressBack();
  EXPECT_TRUE(PageShown());
  EXPECT_EQ(Dialogs(), 0);
  EXPECT_FALSE(Engine::Get().quitRequested());
  PressBack();
  EXPECT_FALSE(PageShown());
  EXPECT_EQ(Dialogs(), 0);
  EXPECT_FALSE(VelmoraLibHandler_Velmora::Instance->isWebViewShown);
}

// A page that has not arrived is never shown half empty: the plain question stands in.
TEST_F(BackKeyTest, OnlineWithoutItsPageTheBackKeyAsksTheExitQuestion) {
  ServicesServer server({JEXARO_SOURCE_DIR "/tools/data"});
  ASSERT_TRUE(server.Start());
  LiveServices(true);
  SceneManager::Register("Login", 38, [](Scene&) {});
  SceneManager::LoadScene("Login");
  Engine::Get().Step(2);
  for (bool preloaded : {false, true}) {
    SCOPED_TRACE(preloaded ? "the page's address answers 404" : "no page preloaded yet");
    if (preloaded) {
      NativeFunctionalities helper;
      helper.Call("showWebView", {server.BaseURL() + "/exit/missing.html", "PluginManager"});
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      bool logged = false;
      while (!logged && std::chrono::steady_clock::now() < deadline) {
        Engine::Get().Step(1);
        for (const LogLine& line : Log::Since(logMark)) logged |= line.text.find("Web view: cannot load") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_TRUE(logged);
      logMark = Log::Count();  // that error was this case's own
    }
    PressBack();
    EXPECT_FALSE(PageShown());
    EXPECT_EQ(Dialogs(), 1);
    PressBack();
    EXPECT_EQ(Dialogs(), 0);
  }
}

TEST_F(BackKeyTest, WhileAnAdIsOnScreenTheBackKeyIsTheAds) {
  Prefs::SetInt("isWelcomeShown", 1);
  LiveServices(false);
  Open("MenuScreen", BuildMenuScene);
  Value config;
  std::string error;
  ASSERT_TRUE(Json::Parse(R"({"default": {"closableAfter": 3, "duration": 6}})", config, error));
  AdService::Get().Configure(config);
  bool closed = false;
  AdService::Get().Show("admob", AdKind::Interstitial, AdThread::Main, [&](AdShowResult r) { closed = r.outcome == AdOutcome::Closed; });
  Engine::Get().Step(1);
  ASSERT_TRUE(AdService::Get().showing());
  for (int i = 0; i < 4; ++i) PressBack();
  EXPECT_TRUE(AdService::Get().showing()) << "its close button is still asleep";
  EXPECT_FALSE(Engine::Get().quitRequested());
  EXPECT_EQ(Dialogs(), 0) << "the game under the ad hears nothing";
  Engine::Get().Advance(3);
  PressBack();
  EXPECT_FALSE(AdService::Get().showing());
  EXPECT_TRUE(closed);
  EXPECT_EQ(Dialogs(), 0) << "the press that closed the ad does nothing else";
  EXPECT_FALSE(Engine::Get().quitRequested());
}

// In a run, a popup over the driving (the continue offer) is the topmost page: the press answers
// it, and neither the pause page nor the exit page opens over it.
TEST_F(BackKeyTest, InARunOnePressAnswersTheTopmostPopupOnly) {
  ServicesServer server({JEXARO_SOURCE_DIR "/tools/data"});
  ASSERT_TRUE(server.Start());
  LiveServices(true);
  int declined = 0;
  Open("Run", [&](Scene&) {
    GameObject* canvas = UiFactory::CreateCanvas("Canvas");
    BuildResultsScreens(canvas);
    GameObject* popup = UiFactory::CreatePanel(canvas, "SaveMePopUp", {0, 0, 0, 0.5f});
    Button* no = UiFactory::CreateButton(popup, "CloseSaveBtn", "NO THANKS", {0.5f, 0}, {0, 20}, {240, 70});
    no->AddListener("closesave", [&declined, p = Ref<GameObject>(popup)] {
      ++declined;
      p->SetActive(false);
    });
    popup->AddComponent<BackButton>()->button = no;
  });
  ASSERT_TRUE(PreloadExitPage(server.BaseURL() + "/exit/index.html"));
  Engine::Get().Advance(1.2);  // the run's loading cover lifts
  PressBack();
  EXPECT_EQ(declined, 1);
  EXPECT_FALSE(Visible("PausePage"));
  EXPECT_FALSE(PageShown());
  EXPECT_FLOAT_EQ(Time::timeScale, 1);
  // With no popup left the run's back key is its pause page, still never the exit page.
  PressBack();
  EXPECT_TRUE(Visible("PausePage"));
  EXPECT_FALSE(PageShown());
  PressBack();
  EXPECT_FALSE(Visible("PausePage"));
  EXPECT_FALSE(PageShown());
  EXPECT_EQ(Dialogs(), 0);
}

TEST_F(BackKeyTest, LosingTheWindowsFocusInARunOpensThePausePage) {
  Open("Run", [](Scene&) { BuildResultsScreens(UiFactory::CreateCanvas("Canvas")); });
  Engine::Get().Advance(1.2);
  Engine::Get().SendApplicationFocus(false);
  Engine::Get().Step(1);
  EXPECT_TRUE(Visible("PausePage"));
  EXPECT_FLOAT_EQ(Time::timeScale, 0) << "the run stops while the player is away";
  Engine::Get().SendApplicationFocus(true);
  Engine::Get().Step(1);
  EXPECT_TRUE(Visible("PausePage")) << "coming back finds the pause page, to resume from";
  Press("pauseClose");
  Engine::Get().Step(1);
  EXPECT_FLOAT_EQ(Time::timeScale, 1);
  // Over a results page the focus changes nothing.
  LevelComplete::obj->ShowLCPage();
  Engine::Get().Step(1);
  Engine::Get().SendApplicationFocus(false);
  Engine::Get().Step(1);
  EXPECT_FALSE(Visible("PausePage"));
  EXPECT_FLOAT_EQ(Time::timeScale, 1);
}

TEST_F(BackKeyTest, OnTheWayToATwoPlayerRaceLosingTheFocusPausesNothing) {
  Prefs::SetInt("IsPlayingMultiPlayerMode", 1);
  Open("Run", [](Scene&) { BuildResultsScreens(UiFactory::CreateCanvas("Canvas")); });
  Engine::Get().Advance(1.2);
  Engine::Get().SendApplicationFocus(false);
  Engine::Get().Step(1);
  EXPECT_FALSE(Visible("PausePage"));
  EXPECT_FLOAT_EQ(Time::timeScale, 1);
}

}  // namespace
}  // namespace front_end_test
