// How often interstitials may cover the game: never before a new player's tutorial is done,
// never over a page whose buttons are still coming in, and only a configured gap after the last
// one of any network. A held-back ad stays ready for the next occasion.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/json/json_fields.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_factory.h"
#include "results/new_lc_manager.h"
#include "results/results_screens.h"
#include "services/ads_test_layer.h"

namespace {

class AdCapsTest : public AdsTestLayer {
 protected:
  // An interstitial of `network` ready in the slot.
  void Ready(ADS network) {
    base->InterstitialAds = {network};
    InitializeNetworks();
    plugin->RequestInterstitial();
    ASSERT_EQ(SettledInterstitial(), network);
  }
  // Shows the slot's interstitial and, when one came up, closes it: whether one came up.
  bool ShowAndClose() {
    plugin->ShowInterstialAd();
    if (!AdService::Get().showing()) return false;
    AdService::Get().Close();
    Engine::Get().Step(1);
    return true;
  }
};

TEST_F(AdCapsTest, ANewPlayerSeesNoInterstitialUntilTheTutorialIsDoneAndLeft) {
  Ready(ADS::IRONSOURCE);
  Prefs::DeleteKey("IsTutorialDone");
  plugin->ShowInterstialAd();
  EXPECT_FALSE(AdService::Get().showing()) << "a first start";
  Prefs::SetInt("IsTutorialDone", 0);
  plugin->ShowInterstialAd();
  EXPECT_FALSE(AdService::Get().showing()) << "the tutorial under way";
  EXPECT_EQ(plugin->LoadedAd, ADS::IRONSOURCE) << "the held-back ad stays ready";

  // The goal of the tutorial marks it done while its "AWESOME!" page is still up.
  SceneManager::Register("TutorialScene", 41, [](Scene&) {});
  SceneManager::LoadScene("TutorialScene");
  Engine::Get().Step(1);
  Prefs::SetInt("IsTutorialDone", 1);
  plugin->ShowInterstialAd();
  EXPECT_FALSE(AdService::Get().showing()) << "over the tutorial's last page";

  SceneManager::Register("SelectRamp", 42, [](Scene&) {});
  SceneManager::LoadScene("SelectRamp");
  Engine::Get().Step(1);
  EXPECT_TRUE(ShowAndClose()) << "after the tutorial";
}

struct GapCase {
  const char* name;
  const char* adsDelay;  // the configuration's AdsDelay record
  double heldAt;         // seconds after the first ad: a second one is still held back
  double shownAt;        // ... and is shown
};

class AdGapTest : public AdCapsTest, public ::testing::WithParamInterface<GapCase> {};

// Any two interstitials, of the same network or of two, are at least the gap apart.
TEST_P(AdGapTest, ASecondInterstitialWaitsTheGapAfterTheFirst) {
  const GapCase& c = GetParam();
  Value doc;
  std::string error;
  ASSERT_TRUE(Json::Parse(c.adsDelay, doc, error)) << error;
  base->AdsDelay = JsonFieldReader::Read<AdsDelayData>(doc, "AdsDelay");
  Ready(ADS::IRONSOURCE);
  ASSERT_TRUE(ShowAndClose());

  base->InterstitialAds = {ADS::VUNGLE};
  plugin->RequestInterstitial();
  ASSERT_EQ(SettledInterstitial(), ADS::VUNGLE);
  Engine::Get().Advance(c.heldAt);
  plugin->ShowInterstialAd();
  EXPECT_FALSE(AdService::Get().showing()) << c.heldAt << " s after the last one";
  EXPECT_EQ(plugin->LoadedAd, ADS::VUNGLE);
  Engine::Get().Advance(c.shownAt - c.heldAt);
  plugin->ShowInterstialAd();
  ASSERT_TRUE(AdService::Get().showing()) << c.shownAt << " s after the last one";
  EXPECT_EQ(AdService::Get().showing()->network, "vungle");
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, AdGapTest,
    ::testing::Values(GapCase{"TwoMinutesWhenTheConfigurationSaysNothing", R"({"AdToAdDelay": 30})", 118, 121},
                      GapCase{"TheConfiguredGap", R"({"AdToAdDelay": 30, "InterstitialGapSeconds": 45})", 43, 46},
                      GapCase{"AShortConfiguredGap", R"({"InterstitialGapSeconds": 10})", 9, 11}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdCapsTest, TheGapIsCountedInRealTimeWhileTheGameIsPaused) {
  Ready(ADS::IRONSOURCE);
  ASSERT_TRUE(ShowAndClose());
  plugin->RequestInterstitial();
  ASSERT_EQ(SettledInterstitial(), ADS::IRONSOURCE);
  Time::timeScale = 0;
  Engine::Get().Advance(125);
  Time::timeScale = 1;
  EXPECT_TRUE(ShowAndClose()) << "the gap is counted in real time, paused or not";
}

TEST_F(AdCapsTest, AnInterstitialWaitsUntilThePagesButtonsHaveArrived) {
  Ready(ADS::IRONSOURCE);
  GameObject* canvas = UiFactory::CreateCanvas("Page");
  Button* next = UiFactory::CreateButton(canvas, "Next", "NEXT", {0.5f, 0}, {0, 40}, {220, 80});
  Tween::MoveFrom(next->gameObject, {{"y", -100}, {"time", 0.5}, {"delay", 1.3}});
  plugin->ShowInterstialAd();
  EXPECT_FALSE(AdService::Get().showing()) << "the button is still on its way in";
  Engine::Get().Advance(1.0);
  EXPECT_FALSE(AdService::Get().showing());
  Engine::Get().Advance(1.0);
  ASSERT_TRUE(AdService::Get().showing()) << "the page is all there now";
  EXPECT_EQ(AdService::Get().showing()->network, "ironsource");
}

// The level-complete page asks for its interstitial as it opens; the ad comes once the page's
// buttons have flown in (the back button last, 2.2 s after the page opens).
TEST_F(AdCapsTest, TheLevelCompletePagesAdWaitsForItsButtons) {
  Ready(ADS::IRONSOURCE);
  BuildResultsScreens(UiFactory::CreateCanvas("Canvas"));
  Engine::Get().Step(1);
  Prefs::SetInt("SelectedRamp", 3);
  Prefs::SetInt("TotalRampsUnlocked", 3);
  NewLcManager::inst->ShowLC();
  NewLcManager::inst->ShowFinalLc();
  Engine::Get().Step(1);
  EXPECT_FALSE(AdService::Get().showing());
  Engine::Get().Advance(2.0);
  EXPECT_FALSE(AdService::Get().showing()) << "the back button is still dropping in";
  Engine::Get().Advance(0.4);
  ASSERT_TRUE(AdService::Get().showing());
  EXPECT_EQ(AdService::Get().showing()->network, "ironsource");
}

TEST_F(AdCapsTest, ALoopingPulseOrAHiddenPageIsNoButtonOnItsWayIn) {
  Ready(ADS::IRONSOURCE);
  GameObject* canvas = UiFactory::CreateCanvas("Page");
  Button* offer = UiFactory::CreateButton(canvas, "Offer", "GET 1500", {0.5f, 0.5f}, {0, 0}, {220, 80});
  Tween::ScaleTo(offer->gameObject, {{"x", 1.1}, {"y", 1.1}, {"time", 0.5}, {"looptype", "pingPong"}});
  GameObject* hidden = UiFactory::CreateCanvas("HiddenPage");
  Button* back = UiFactory::CreateButton(hidden, "Back", "BACK", {0, 1}, {30, -30}, {150, 70});
  Tween::MoveFrom(back->gameObject, {{"y", 1000}, {"time", 0.5}, {"delay", 1.7}});
  hidden->SetActive(false);
  EXPECT_TRUE(ShowAndClose());
}

TEST_F(AdCapsTest, ThePackagedConfigurationSetsTheGap) {
  std::ifstream in(JEXARO_SOURCE_DIR "/assets/config/BaseData.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Value doc;
  std::string error;
  ASSERT_TRUE(Json::Parse(text, doc, error)) << error;
  BaseData packaged = JsonFieldReader::Read<BaseData>(doc, "BaseData");
  EXPECT_EQ(packaged.AdsDelay.InterstitialGapSeconds, 120);
}

}  // namespace
