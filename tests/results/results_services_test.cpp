// What the results screens ask of the services layer: rewarded videos, toasts, store pages,
// shares and the level-end interstitial.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/sdk/play_games/play_games_platform.h"
#include "platform/sdk/play_games/play_games_screen.h"
#include "platform/sdk/sdk_requests.h"
#include "results_fixture.h"
#include "services/ads/bridge_manager_velmora.h"
#include "services/social/google_play_games_handler.h"
#include "services_server.h"

namespace results_test {
namespace {

// Runs the results screens with a services layer present, so that a button press can be followed
// to its effect: the placement asked for, the address opened, the share recorded or the ad slot
// emptied.
class ResultsServicesTest : public ResultsFixture {
 protected:
  // The base resets the engine and loads the scene, so the layer is added afterwards. Tests that
  // call TearDown and SetUp midway pass through here again and get a new plugin, so pointers taken
  // from the old one must be fetched anew.
  void SetUp() override {
    ResultsFixture::SetUp();
    plugin = AddServices();
  }
  // Goes through the level-clear page to the final page by declining the video. With ramp equal to
  // unlocked the cleared ramp is the newest, and the count of unlocked ramps rises by one.
  void ClearAndDecline(int ramp, int unlocked) {
    Prefs::SetInt("SelectedRamp", ramp);
    Prefs::SetInt("TotalRampsUnlocked", unlocked);
    NewLcManager::inst->ShowLC();
    Press("levelClearNoThanks");
  }
  // Empty when nothing was opened, so a comparison fails cleanly instead of reading the back of an
  // empty list.
  static std::string LastURL() {
    return NativeFunctionalities::openedURLs.empty() ? "" : NativeFunctionalities::openedURLs.back();
  }
  PluginManager* plugin = nullptr;
};

TEST_F(ResultsServicesTest, EachRewardButtonAsksForItsOwnVideo) {
  enum class Page { LevelClear, Final, Lucky, Failed };
  const struct {
    Page page;
    const char* button;
    RewardType_Velmora reward;
  } rows[] = {
      {Page::LevelClear, "levelClearDoubleCash", RewardType_Velmora::levelClearDoubleCash},
      {Page::Final, "FreeCash", RewardType_Velmora::Coins},
      {Page::Final, "DoubleCash", RewardType_Velmora::DoubleReward},
      {Page::Lucky, "LuckyDoubleRewaed", RewardType_Velmora::LuckyReward},
      {Page::Failed, "FreeCash", RewardType_Velmora::Coins},
      {Page::Failed, "DoubleCash", RewardType_Velmora::DoubleReward},
  };
  for (const auto& row : rows) {
    // Each row starts from a new scene, so a page or a reward used up by the row before cannot
    // affect it.
    TearDown();
    SetUp();
    Prefs::SetInt("SelectedRamp", 3);
    Prefs::SetInt("TotalRampsUnlocked", 3);
    if (row.page == Page::Failed) NewLfManager::inst->ShowLF();
    else NewLcManager::inst->ShowLC();
    // The lucky popup belongs to the same screen as the final page, so both cases first leave the
    // level-clear page.
    if (row.page == Page::Final || row.page == Page::Lucky) Press("levelClearNoThanks");
    if (row.page == Page::Lucky) NewLcManager::inst->doubleRewardObj->SetActive(true);
    // No row expects Revive, so a button that leaves the placement untouched fails.
    plugin->RewardPlacement = RewardType_Velmora::Revive;
    plugin->LoadedRewardedAd = ADS::ADMOB;
    // Read only after the pages are open, because declining the level-clear video pays cash of its
    // own.
    int cash = Cash();
    Press(row.button);
    EXPECT_EQ(plugin->RewardPlacement, row.reward) << row.button;
    EXPECT_EQ(Cash(), cash) << row.button << ": nothing is paid before the video is watched";
  }
}

TEST_F(ResultsServicesTest, RewardsAreAnnouncedWithTheSingleEntry) {
  Prefs::SetInt("TotalRampsUnlocked", 4);
  // The entry used lies two below the count of unlocked ramps: 4 gives index 2, and the count of 1
  // further down gives -1, which has no entry.
  NewLcManager::inst->completeCash[2] = 340;
  // A reward is paid only for a page that is open, hence the direct switch here and for the lucky
  // popup below.
  NewLcManager::inst->lcObj->SetActive(true);
  NewLcManager::inst->DoubleReward();
  // Twice the entry of 340. The lucky reward then adds it once, making 1020, yet both toasts name
  // the single 340.
  EXPECT_EQ(Cash(), 680);
  NewLcManager::inst->doubleRewardObj->SetActive(true);
  NewLcManager::inst->LuckyReward();
  EXPECT_EQ(Cash(), 1020);
  EXPECT_EQ(Toast::Since(0), (std::vector<std::string>{"340 Cash Added Successfully", "340 Cash Added Successfully"}));

  Toast::Clear();
  Prefs::SetInt("TotalRampsUnlocked", 1);  // the failed page's double cash with one ramp unlocked
  ExpectLogged("completeCash has no entry -1");
  NewLcManager::inst->lcObj->SetActive(false);
  NewLfManager::inst->ShowLF();
  // Cleared again after the page has opened, so that only a toast from DoubleReward itself can
  // fail the check.
  Toast::Clear();
  int cash = Cash();
  NewLcManager::inst->DoubleReward();
  EXPECT_TRUE(Toast::Since(0).empty());
  EXPECT_EQ(Cash(), cash);
}

TEST_F(ResultsServicesTest, AWatchedVideoPaysTheLevelCompleteScreenWhileItLivesAndNothingOnceItIsGone) {
  auto* bridge = plugin->gameObject->AddComponent<BridgeManager_Velmora>();
  BridgeManager_Velmora::Instance = bridge;
  Prefs::SetInt("TotalRampsUnlocked", 4);
  NewLcManager::inst->completeCash[2] = 340;
  // The neighbouring entry differs on purpose: reading index 3 instead of 2 would pay 800 or 400
  // where 680 or 340 is expected.
  NewLcManager::inst->completeCash[3] = 400;
  ExpectLogged("On Rewarded Video Finished");
  // Each video is offered by its own page, which is open when the reward arrives.
  const struct {
    RewardType_Velmora placement;
    int pays;
    // A pointer to the member, not to an object, so the table can be written once and applied to
    // whichever screen is alive.
    Ref<GameObject> NewLcManager::*page;
  } rows[] = {{RewardType_Velmora::DoubleReward, 680, &NewLcManager::lcObj},
              {RewardType_Velmora::levelClearDoubleCash, 1500, &NewLcManager::levelClearObj},
              {RewardType_Velmora::LuckyReward, 340, &NewLcManager::doubleRewardObj}};
  for (const auto& row : rows) {
    int cash = Cash();
    (NewLcManager::inst.get()->*row.page)->SetActive(true);
    plugin->RewardPlacement = row.placement;
    // Called directly in place of a video's end. The bridge picks the reward by the placement
    // stored in the plugin, which is why that is set first.
    bridge->MainThreadOnRewardedFinished();
    EXPECT_EQ(Cash(), cash + row.pays) << static_cast<int>(row.placement);
  }
  // Again, with the screen gone while the video played (the lucky reward's scene load above is
  // left behind with a fresh layer).
  TearDown();
  // The new scene has a new plugin without a bridge, and the log watch starts over, so both the
  // bridge and the expected lines are set up again.
  SetUp();
  bridge = plugin->gameObject->AddComponent<BridgeManager_Velmora>();
  BridgeManager_Velmora::Instance = bridge;
  ExpectLogged("On Rewarded Video Finished");
  ExpectLogged("is gone");
  GameObject::Destroy(NewLcManager::inst->gameObject);
  // Destruction takes effect with the frame, after which the instance reads as empty.
  Engine::Get().Step(1);
  ASSERT_FALSE(NewLcManager::inst);
  // Limits the search at the end to lines logged from here on.
  std::size_t mark = Log::Count();
  for (const auto& row : rows) {
    int cash = Cash();
    plugin->RewardPlacement = row.placement;
    bridge->MainThreadOnRewardedFinished();
    EXPECT_EQ(Cash(), cash) << static_cast<int>(row.placement);
  }
  EXPECT_TRUE(Log::Contains("the screen of NewLcManager.DoubleReward is gone", mark));
}

TEST_F(ResultsServicesTest, RatingOpensTheGamesStorePage) {
  const std::string store = "market://details?id=com.velmora.jexaro";
  ClearAndDecline(1, 1);
  Press("Rate");
  EXPECT_EQ(LastURL(), store);
  // A scene load takes effect in the next frame, so one has to run before the name proves
  // anything.
  EXPECT_EQ(SceneAfterFrame(), kScene) << "the plain rate button leaves the page open";

  TearDown();
  SetUp();
  ClearAndDecline(2, 2);
  Press("Play");
  // Emptied after Play, so the address found below can only come from RateGame. Press accepts only
  // a pressable button, so Play must have brought up the rating page.
  NativeFunctionalities::openedURLs.clear();
  Press("RateGame");
  EXPECT_EQ(LastURL(), store);
}

TEST_F(ResultsServicesTest, TheFacebookButtonSharesThroughTheServicesLayer) {
  ClearAndDecline(3, 3);
  NativeFunctionalities::installedApps = {"com.facebook.katana"};
  Press("FbShare");
  ASSERT_EQ(NativeFunctionalities::shares.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests that the
  // recorded share begins with the package name.
  EXPECT_EQ(NativeFunctionalities::shares[0].rfind("com.facebook.katana", 0), 0u) << NativeFunctionalities::shares[0];
}

TEST_F(ResultsServicesTest, TheClassicPageOpensThePublishersGames) {
  for (const char* button : {"MoreGames", "PauseMoreGames"}) {
    // Otherwise the second button could pass on the address the first one opened.
    NativeFunctionalities::openedURLs.clear();
    if (std::string(button) == "MoreGames") LevelComplete::obj->ShowLCPage();
    else LevelComplete::obj->pausePage->SetActive(true);
    Press(button);
    EXPECT_EQ(LastURL().rfind("market://", 0), 0u) << button << ": " << LastURL();
  }
}

TEST_F(ResultsServicesTest, TheFinalPageAsksForTheLevelEndInterstitialExceptAfterRampTwo) {
  // A slot holding an ad the mediation cannot show goes back to NONE once a show is asked for.
  plugin->LoadedAd = ADS::VELMORA;
  // Proves the signal before relying on it: if asking for a show did not empty the slot, the cases
  // below could not tell asked from not asked.
  plugin->ShowInterstialAd();
  ASSERT_EQ(plugin->LoadedAd, ADS::NONE);

  // The pair 2/2 and 2/6 shows that the selected ramp decides, not the number unlocked.
  const struct {
    int ramp, unlocked;
    bool asked;
  } cases[] = {{1, 1, true}, {2, 2, false}, {2, 6, false}, {3, 3, true}, {5, 9, true}, {18, 18, true}};
  for (const auto& c : cases) {
    // Refilled for every case, since a case that asks leaves the slot at NONE.
    plugin->LoadedAd = ADS::VELMORA;
    Prefs::SetInt("SelectedRamp", c.ramp);
    Prefs::SetInt("TotalRampsUnlocked", c.unlocked);
    NewLcManager::inst->ShowLC();
    NewLcManager::inst->ShowFinalLc();
    EXPECT_EQ(plugin->LoadedAd == ADS::NONE, c.asked) << c.ramp << "/" << c.unlocked;
  }
}

// The final page of the ramp that brings the count of unlocked ramps to 3 (or 5) unlocks the
// first (or second) achievement there and then, on the player's Play Games account.
TEST_F(ResultsServicesTest, AnAchievementUnlocksOnThePageOfTheRampThatEarnsIt) {
  ServicesServer server({JEXARO_SOURCE_DIR "/tools/data", std::nullopt});
  ASSERT_TRUE(server.Start());
  // The address is static and outlives the test, so it is kept here and put back at the end.
  const std::string previousServer = SdkRequests::serverURL;
  SdkRequests::serverURL = server.BaseURL();
  PlayGamesPlatform::Reset();
  PlayGamesPlatform::account = "ramp.racer";
  GooglePlayGamesHandler::Instance = plugin->gameObject->AddComponent<GooglePlayGamesHandler>();
  // Patient on a busy machine: it waits for the answer, not for the time.
  auto until = [](const std::function<bool()>& done) {
    // The limit is wall-clock time, while each round also steps the engine so that pending answers
    // can be delivered.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      Engine::Get().Step(1);
    }
    // One last look, in case the final step brought the answer just as the time ran out.
    return done();
  };
  // Empty means no answer yet, which keeps a slow sign-in apart from a refused one.
  std::optional<bool> signedIn;
  PlayGamesPlatform::Instance().Authenticate([&](bool ok, const std::string&) { signedIn = ok; });
  ASSERT_TRUE(until([&] { return signedIn.has_value(); }));
  ASSERT_TRUE(*signedIn);
  // The platform's achievements screen, asked for again until row `row` reads `state`: five times
  // a second of wall clock, so the asking never crowds out the game's own reports however fast
  // frames run.
  auto shows = [&](std::size_t row, const std::string& state) {
    // Starts at the clock's epoch, so the first round asks at once; later rounds wait until more
    // than 200 ms have passed.
    auto asked = std::chrono::steady_clock::time_point{};
    return until([&] {
      GameObject* screen = GameObject::Find("PlayGamesScreen");
      auto rows = screen ? screen->GetComponent<PlayGamesScreen>()->rows : std::vector<std::string>{};
      // The size is checked first, as the list is empty until the screen exists and may be shorter
      // than the row wanted.
      if (rows.size() > row && rows[row].ends_with(state)) return true;
      if (std::chrono::steady_clock::now() - asked > std::chrono::milliseconds(200)) {
        PlayGamesPlatform::Instance().ShowAchievementsUI();
        asked = std::chrono::steady_clock::now();
      }
      return false;
    });
  };
  const struct {
    int ramp;  // cleared as the newest, raising the count to ramp + 1
    // Index of the achievement's row, counted from 0: clearing ramp 2 raises the count to 3 and
    // unlocks row 0, clearing ramp 4 raises it to 5 and unlocks row 1.
    std::size_t unlocked;
  } cases[] = {{2, 0}, {4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("ramp " + std::to_string(c.ramp));
    ClearAndDecline(c.ramp, c.ramp);
    EXPECT_EQ(Prefs::GetInt("TotalRampsUnlocked"), c.ramp + 1);
    EXPECT_TRUE(shows(c.unlocked, "Unlocked"));
  }
  SdkRequests::serverURL = previousServer;
  PlayGamesPlatform::Reset();
}

}  // namespace
}  // namespace results_test
