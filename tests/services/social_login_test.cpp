// The login screen and the social logins, against the services server on a loopback port.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/sdk/facebook/facebook_sdk.h"
#include "platform/sdk/twitter/twitter_kit.h"
#include "platform/storage/prefs.h"
#include "platform/ui/toast.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"
#include "services/services_test_bed.h"
#include "services/facebook_handler_velmora.h"
#include "services/social/login_handler.h"
#include "services/social/twitter_handler.h"

namespace {

// Every test begins on the login screen, reached over the real start-up road. The game runs inside
// the test here, so the tests can read the singletons, stored preferences and SDK settings
// directly.
class SocialLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Served before the road starts, so the configuration it loads carries these links; the
    // sharing test expects the Facebook one back.
    bed.Serve("BaseData", R"({"Share": {"FacebookShare": "https://example.com/fb", "WhatsAppShare": "w", "TwitterShare": "t"}})");
    ASSERT_TRUE(bed.StartServer());
    bed.StartRoad();
    ASSERT_TRUE(ServicesTestBed::RunUntilScene("Login"));
    // Checked here because login() dereferences it without a test of its own.
    ASSERT_TRUE(LoginHandler::Instance);
  }
  LoginHandler& login() { return *LoginHandler::Instance; }
  // Presses a login button and lets the answer come in.
  bool Press(const std::string& button, const std::string& scene) {
    // Calls the function registered for the button instead of pressing a button object, then waits
    // up to 5 s for the scene.
    Registry::Call("LoginSceneCalls." + button, {});
    return ServicesTestBed::RunUntilScene(scene, 5);
  }
  // Either key is enough, so a false result means that both are absent.
  static bool Stored() { return Prefs::HasKey("login_page_authetication_type") || Prefs::HasKey("player_name"); }

  ServicesTestBed bed;
};

TEST_F(SocialLoginTest, AGuestEntryOpensTheMenuAndStoresNothing) {
  // "Player" is the name given while none is stored.
  EXPECT_EQ(login().GetName(), "Player");
  ASSERT_TRUE(Press("Guest", "Menu"));
  EXPECT_FALSE(Stored());
  EXPECT_EQ(login().GetName(), "Player");
  // An earlier social login stays through a guest entry.
  Prefs::SetInt("login_page_authetication_type", 2);
  Prefs::SetString("player_name", "@earlier");
  SceneManager::LoadScene("Login");
  ASSERT_TRUE(Press("Guest", "Menu"));
  EXPECT_EQ(Prefs::GetInt("login_page_authetication_type"), 2);
  EXPECT_EQ(login().GetName(), "@earlier");
}

TEST_F(SocialLoginTest, ATwitterLoginStoresTheNameItReturned) {
  TwitterKit::login.account = "sam.stunts";
  ASSERT_TRUE(Press("Twitter", "Menu"));
  EXPECT_EQ(Prefs::GetInt("login_page_authetication_type"), 2);
  // The stored name is the one that came back for the account: "sam.stunts" was sent, "@samstunts"
  // is kept.
  EXPECT_EQ(Prefs::GetString("player_name"), "@samstunts");
  EXPECT_EQ(login().GetName(), "@samstunts");
  login().SignOut();
  EXPECT_FALSE(TwitterKit::loggedIn);
  EXPECT_FALSE(Stored());
}

TEST_F(SocialLoginTest, AFacebookLoginStoresTheNameAndPictureAndSignOutRemovesBothKeys) {
  ASSERT_TRUE(Press("Facebook", "Menu"));
  EXPECT_EQ(Prefs::GetInt("login_page_authetication_type"), 1);
  EXPECT_EQ(Prefs::GetString("player_name"), "Alex Rider");
  auto& facebook = *FacebookHandler_Velmora::Instance;
  EXPECT_EQ(facebook.userName, "Alex Rider");
  // The menu can open before the picture has arrived, so it needs a wait of its own.
  ASSERT_TRUE(ServicesTestBed::RunUntil([&] { return !facebook.PlayerProfilePic.empty(); }, 5));
  // The size check rules out an empty or nearly empty file under a valid path.
  EXPECT_GT(std::filesystem::file_size(facebook.PlayerProfilePic), 100u);
  // No Facebook app on the desktop: the share dialog takes its web form.
  EXPECT_TRUE(FacebookSdk::useWebShareDialog);

  login().SignOut();
  EXPECT_FALSE(FacebookSdk::IsLoggedIn());
  EXPECT_FALSE(Stored());
  EXPECT_EQ(login().GetName(), "Player");
  EXPECT_TRUE(Log::Contains("Sign OUt Successfully"));
}

TEST_F(SocialLoginTest, ARefusedOrTimedOutLoginStaysOnTheLoginScreenAndStoresNothing) {
  // Points at the SDK's own settings, so one loop can set up and restore either network.
  struct Case {
    const char* button;
    SocialLoginSettings* settings;
    const char* answer;
    const char* account;
  };
  // Each network fails in three ways: the player refuses, no answer comes in time, or the login is
  // accepted for an account that yields no name.
  const Case cases[] = {{"Facebook", &FacebookSdk::login, "refuse", "jexaro.player"},
                        {"Facebook", &FacebookSdk::login, "timeout", "jexaro.player"},
                        {"Facebook", &FacebookSdk::login, "ok", "nobody.known"},
                        {"Twitter", &TwitterKit::login, "refuse", "jexaro.player"},
                        {"Twitter", &TwitterKit::login, "timeout", "jexaro.player"},
                        {"Twitter", &TwitterKit::login, "ok", "nobody.known"}};
  for (const Case& c : cases) {
    c.settings->answer = c.answer;
    c.settings->account = c.account;
    c.settings->timeoutSeconds = 3;
    Registry::Call(std::string("LoginSceneCalls.") + c.button, {});
    // 4 s of game time exceed the 3 s set above, so a pending login has run out by now.
    Engine::Get().Advance(4);  // past the time-out
    // The condition never holds; the call serves only to step frames for 0.3 s of real time, so
    // that a late answer could still do its harm before the checks.
    ServicesTestBed::RunUntil([] { return false; }, 0.3);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Login") << c.button << " " << c.answer << " " << c.account;
    EXPECT_FALSE(Stored()) << c.button << " " << c.answer;
    *c.settings = {};
  }
  // Once the player accepts, the login goes through.
  ASSERT_TRUE(Press("Twitter", "Menu"));
  EXPECT_EQ(Prefs::GetString("player_name"), "@alexrider");
}

TEST_F(SocialLoginTest, FacebookSharesTheGamesLinkAndSaysWhatWentWrong) {
  PluginManager& plugin = *PluginManager::Instance;
  plugin.FacebookLogin(FacebookSignIn::SHARE);
  ASSERT_TRUE(ServicesTestBed::RunUntil([] { return !FacebookSdk::sharedLinks.empty(); }, 5));
  EXPECT_EQ(FacebookSdk::sharedLinks, (std::vector<std::string>{"https://example.com/fb"}));
  EXPECT_TRUE(ServicesTestBed::RunUntil([] { return Log::Contains("Facebook share done"); }, 2));
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Login");  // sharing is no login

  // The SDK's error text is what the player is expected to see in the toast, word for word.
  FacebookSdk::shareAnswer = "The link could not be shared";
  plugin.FacebookLogin(FacebookSignIn::SHARE);
  EXPECT_TRUE(ServicesTestBed::RunUntil([] { return Toast::Count() > 0; }, 2));
  EXPECT_EQ(Toast::Since(0), (std::vector<std::string>{"The link could not be shared"}));

  plugin.isInternetAvailable = false;
  plugin.FacebookLogin(FacebookSignIn::Authenticattion);
  // Skips the toast of the failed share; the offline login must add exactly one more.
  EXPECT_EQ(Toast::Since(1), (std::vector<std::string>{"Internet Not Available"}));
}

}  // namespace
