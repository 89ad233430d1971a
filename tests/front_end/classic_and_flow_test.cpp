// The classic vehicle screen, the rate popup and the small scene-flow pieces.
#include <string>

#include "front_end/character_selection.h"
#include "front_end/new_loadmanager.h"
#include "front_end/on_click_load_something.h"
#include "front_end/quit_on_escape_or_back.h"
#include "front_end/rate_pop_up1.h"
#include "front_end_fixture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "scenes/classic_scenes.h"

namespace front_end_test {
namespace {

// Checks three groups of front-end pieces: the garage, where vehicles are bought with coins and
// carried into level selection; the rating popup, which leads on to the run; and small components
// that open links, change scenes or quit. The garage is tested in its real scene, while the others
// get a bare scene holding little more than the component under test. Outcomes are read from saved
// keys, design events, the list of opened addresses and the active scene. Scene changes take
// frames to arrive, so destinations are checked after some have run.
class ClassicTest : public FrontEndFixture {
 protected:
  static CharacterSelection& Garage() { return *Obj("UpgradePage")->GetComponent<CharacterSelection>(); }
  static void OpenGarage() {
    Open("Classic", BuildClassicMainMenuScene);
    Press("ShowUpgrade");
    Engine::Get().Step(1);
  }
};

TEST_F(ClassicTest, AFreshStoreShowsTheFirstVehicleAvailableAndTheOthersWithTheirPrices) {
  OpenGarage();
  auto& g = Garage();
  EXPECT_EQ(Prefs::GetInt("Vehicle1"), 1);
  EXPECT_EQ(g.VehiclePriceText->text, "Available");
  EXPECT_TRUE(g.Play->activeSelf());
  EXPECT_FALSE(g.Prevbtn->activeSelf());
  g.Next();
  // Next() moves to index 1, which is vehicle 2: the lists count from zero, the saved keys from
  // one.
  EXPECT_EQ(g.VehiclePriceText->text, std::to_string(g.VehiclePrices[1]));
  EXPECT_TRUE(g.Buy->activeSelf());
  EXPECT_FALSE(g.Play->activeSelf());
  EXPECT_EQ(g.VehicleNameText->text, g.AllTitles[1]);
}

TEST_F(ClassicTest, BuyingNeedsMoreCoinsThanThePriceAndALockedVehicleCannotContinue) {
  OpenGarage();
  auto& g = Garage();
  g.Next();
  int price = g.VehiclePrices[1];
  // Coins equal to the price are refused here, unlike on the character screen, where the exact
  // price buys. One coin more succeeds and leaves (price + 1) - price = 1.
  Prefs::SetInt("TotalCoins", price);
  g.BuyVehicle();
  EXPECT_EQ(Prefs::GetInt("Vehicle2"), 0);
  EXPECT_EQ(Prefs::GetInt("TotalCoins"), price);
  g.Continue();
  // Frames run before the check, so a scene change set off by Continue() on the locked vehicle
  // would be seen.
  EXPECT_EQ(SceneAfterFrames(), "Classic");
  Prefs::SetInt("TotalCoins", price + 1);
  g.BuyVehicle();
  EXPECT_EQ(Prefs::GetInt("Vehicle2"), 1);
  EXPECT_EQ(Prefs::GetInt("TotalCoins"), 1);
  g.Continue();
  EXPECT_EQ(Prefs::GetInt("SelVehicle"), 2);
  EXPECT_EQ(SceneAfterFrames(), "LevelSelection");
}

using RateTest = FrontEndFixture;

TEST_F(RateTest, FourStarsRateInTheStoreThreeStarsDoNotAndBothGoToTheHighestRamp) {
  for (int stars : {3, 4}) {
    SCOPED_TRACE(stars);
    Prefs::DeleteAll();
    AnalyticsEvents::Clear();
    // The opened addresses are static and outlive the scene, so without this one round could see
    // the other's store link.
    NativeFunctionalities::Reset();
    // The highest ramp, 6, differs from the selected 2, so the jump made by the rate button is
    // visible in the key.
    Prefs::SetInt("TotalRampsUnlocked", 6);
    Prefs::SetInt("SelectedRamp", 2);
    Open("RateScene", [](Scene&) {
      GameObject* popup = GameObject::Create("RatePopUp1");
      auto* rate = popup->AddComponent<RatePopUp1>();
      for (int k = 0; k < 5; ++k) rate->Stars.emplace_back(GameObject::Create("Star", popup));
      for (auto& s : rate->Stars) s->AddComponent<Image>();
      rate->RateBtn = GameObject::Create("RateBtn", popup);
      // Starts hidden, so finding it active later proves that the star click revealed it.
      rate->RateBtn->SetActive(false);
    });
    auto* rate = Obj("RatePopUp1")->GetComponent<RatePopUp1>();
    AddServices();
    rate->OnStarsClicked(stars);
    EXPECT_EQ(rate->ratecount, stars);
    // The clicked star and those before it become opaque, the rest transparent: with 3 stars,
    // indexes 0 to 2 have alpha 1, and 3 and 4 have alpha 0.
    for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(rate->Stars[k]->GetComponent<Image>()->color.a, k < stars ? 1.0f : 0.0f);
    EXPECT_TRUE(rate->RateBtn->activeSelf());
    rate->RateBtnClicked();
    // Set after three stars as well, although no store page opens then.
    EXPECT_EQ(Prefs::GetInt("RateGiven"), 1);
    EXPECT_EQ(Prefs::GetInt("SelectedRamp"), 6);
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{stars >= 4 ? "LC:RateGame" : "LC:RateNoThanks"});
    bool rated = false;
    // A find() result of 0 means the address begins with the store scheme; a match further in does
    // not count.
    for (auto& url : NativeFunctionalities::openedURLs) rated |= url.find("market://details") == 0;
    EXPECT_EQ(rated, stars >= 4);
    EXPECT_EQ(SceneAfterFrames(), "GamePlay");
  }
}

using SceneFlowTest = FrontEndFixture;

TEST_F(SceneFlowTest, AWebLinkOpensThroughThePlatformAndTheSceneRunsOn) {
  Open("Links", [](Scene&) {
    auto* web = GameObject::Create("Web")->AddComponent<OnClickLoadSomething>();
    web->ResourceTypeToLoad = OnClickLoadSomething::Web;
    web->ResourceToLoad = "https://example.org/jexaro";
    auto* scene = GameObject::Create("ToMenu")->AddComponent<OnClickLoadSomething>();
    // No resource type is set here, so the later click on it shows that loading a scene is the
    // default.
    scene->ResourceToLoad = "Menu";
    auto* other = GameObject::Create("Other")->AddComponent<OnClickLoadSomething>();
    // 7 is a type the component does not act on: the click must do nothing, even though the name
    // is a scene that can be loaded.
    other->ResourceTypeToLoad = 7;
    other->ResourceToLoad = "Menu";
  });
  Obj("Web")->GetComponent<OnClickLoadSomething>()->OnClick();
  Obj("Other")->GetComponent<OnClickLoadSomething>()->OnClick();
  EXPECT_EQ(NativeFunctionalities::openedURLs, std::vector<std::string>{"https://example.org/jexaro"});
  EXPECT_EQ(SceneAfterFrames(), "Links");
  Obj("ToMenu")->GetComponent<OnClickLoadSomething>()->OnClick();
  EXPECT_EQ(SceneAfterFrames(), "Menu");
}

TEST_F(SceneFlowTest, TheBackKeyQuitsFromAScreenCarryingTheQuitComponent) {
  Open("Quits", [](Scene&) { GameObject::Create("Quit")->AddComponent<QuitOnEscapeOrBack>(); });
  // Frames without the key come first, to show that the component's presence alone does not quit.
  Engine::Get().Step(3);
  EXPECT_FALSE(Engine::Get().quitRequested());
  Input::SetKey("Escape", true);
  Engine::Get().Step(1);
  Input::SetKey("Escape", false);
  EXPECT_TRUE(Engine::Get().quitRequested());
}

TEST_F(SceneFlowTest, TheRunLoaderOpensTheRunOnceItHasLoadedEvenWhenAskedTwice) {
  Open("Loader", [](Scene&) { GameObject::Create("LoadManager")->AddComponent<newLoadmanager>(); });
  ASSERT_TRUE(newLoadmanager::inst);
  newLoadmanager::inst->LoadLevel();
  newLoadmanager::inst->LoadLevel();
  // LoadLevel() returns with the loader still active; the run opens some frames later.
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Loader");
  EXPECT_EQ(SceneAfterFrames(6), "GamePlay");
  EXPECT_EQ(SceneManager::History().back(), "GamePlay");
  // Had both calls opened the run, the last two entries would both be GamePlay; Loader just before
  // it shows a single change.
  EXPECT_EQ(SceneManager::History()[SceneManager::History().size() - 2], "Loader");
}

}  // namespace
}  // namespace front_end_test
