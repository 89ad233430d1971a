/*
 * Runs the vehicle lock panel inside small scenes built in code and checks what it shows, what it
 * charges and when it unlocks. SetUp empties the engine, preferences and analytics log and loads
 * the scene; Open then names the vehicle in a static field and switches the panel off and on to
 * make it evaluate that vehicle. The outcome is read back from the panel's objects and from Prefs,
 * where the cash and one flag per vehicle, keyed by its name, are kept. The base scene has no
 * purchase question, so OnBuyClick buys at once; the derived fixture adds one, and buying then
 * waits for the answer.
 */
#include "game_state/purchase_checr.h"

#include <gtest/gtest.h>

#include "front_end/purchase_confirm.h"
#include "game_state/game_manager.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/toast.h"
#include "platform/ui/ui_factory.h"
#include "services/ads/reward_screens.h"
#include "platform/sdk/game_analytics/analytics_events.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"

namespace {

// A lock panel with its groups and texts, the way the gameplay scene wires it.
void BuildPanelScene(Scene&) {
  GameObject::Create("GameManager")->AddComponent<GameManager>();
  GameObject* panel = GameObject::Create("LockPanel");
  // Switched off before the component and its references are added, so that Open can activate a
  // fully wired panel with the vehicle already chosen.
  panel->SetActive(false);
  auto* checr = panel->AddComponent<PurchaseChecr>();
  checr->lockGroup = GameObject::Create("LockGroup", panel);
  checr->drivebutton = GameObject::Create("DriveButton", panel);
  checr->sharebtn = GameObject::Create("ShareButton", panel);
  // The three texts are children of the lock group and disappear with it, while the drive button
  // is its sibling and can show when the group is hidden.
  checr->priceText = GameObject::Create("Price", checr->lockGroup.get())->AddComponent<Text>();
  checr->videoText = GameObject::Create("Videos", checr->lockGroup.get())->AddComponent<Text>();
  checr->cashText = GameObject::Create("Cash", checr->lockGroup.get())->AddComponent<Text>();
}

class PurchaseChecrTest : public ::testing::Test {
 protected:
  // The scene the panel stands in.
  virtual SceneBuilder Builder() const { return BuildPanelScene; }
  void SetUp() override {
    Engine::Get().Reset();
    Prefs::DeleteAll();
    Log::SetEcho(false);
    Toast::Clear();
    AnalyticsEvents::Clear();
    // Builder() is virtual and is called here, not in a constructor, so a derived fixture's scene
    // is the one registered.
    SceneManager::Register("Panel", 0, Builder());
    SceneManager::LoadScene("Panel");
    // Frames must run after the load request before the panel is looked up. The lookup has to find
    // an inactive object, because the panel starts switched off.
    Engine::Get().Step(2);
    panel = GameObject::FindAllByName("LockPanel").front();
  }
  void TearDown() override { Engine::Get().Reset(); }

  // Sets the vehicle before the activation that reads it. Switching off first turns the second
  // call into a real activation even when an earlier Open left the panel on, as in the tests that
  // open it repeatedly.
  PurchaseChecr* Open(const std::string& vehicle) {
    PurchaseChecr::vname = vehicle;
    panel->SetActive(false);
    panel->SetActive(true);
    return panel->GetComponent<PurchaseChecr>();
  }
  // Belongs to the scene, not to the fixture; it must not be used after the engine reset in
  // TearDown.
  GameObject* panel = nullptr;
};

// With the preferences emptied, C1 has no unlock flag and still counts as unlocked. The selected
// vehicle is stored as the number in its name, so C1 gives 1.
TEST_F(PurchaseChecrTest, ShowsTheDriveButtonForAnUnlockedVehicle) {
  PurchaseChecr* p = Open("C1");
  EXPECT_TRUE(p->drivebutton->activeSelf());
  EXPECT_FALSE(p->lockGroup->activeSelf());
  EXPECT_EQ(Prefs::GetInt("multiPlayerSelectedVehicle"), 1);
}

TEST_F(PurchaseChecrTest, ShowsPriceVideosAndBalanceForALockedVehicle) {
  Prefs::SetInt("VudozUdopAvailCash", 1234);
  PurchaseChecr* p = Open("C22");
  EXPECT_FALSE(p->drivebutton->activeSelf());
  EXPECT_TRUE(p->lockGroup->activeSelf());
  EXPECT_EQ(p->priceText->text, "105000");
  EXPECT_EQ(p->videoText->text, "45");
  EXPECT_EQ(p->cashText->text, "1234");
  EXPECT_EQ(Prefs::GetInt("IsGameInstalledFirstTime"), 1) << "showing the video count ran the first-install reset";
}

// C5 costs 7500: 7499 is one short and stays untouched, 7500 leaves 0, and 10000 leaves 2500.
TEST_F(PurchaseChecrTest, BuyingNeedsTheWholePrice) {
  const struct {
    int cash;
    bool bought;
    int cashAfter;
  } cases[] = {{7499, false, 7499}, {7500, true, 0}, {10000, true, 2500}};
  for (const auto& c : cases) {
    // Without this the flag set by the 7500 row would leave C5 already unlocked for the 10000 row.
    Prefs::DeleteAll();
    AnalyticsEvents::Clear();
    Prefs::SetInt("VudozUdopAvailCash", c.cash);
    PurchaseChecr* p = Open("C5");
    p->OnBuyClick();
    EXPECT_EQ(Prefs::GetInt("C5"), c.bought ? 1 : 0) << c.cash;
    EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), c.cashAfter) << c.cash;
    EXPECT_EQ(p->drivebutton->activeSelf(), c.bought) << c.cash;
    auto events = AnalyticsEvents::Since(0);
    // Must stop the test on a mismatch, since events[0] is read below.
    ASSERT_EQ(events.size(), c.bought ? 1u : 0u) << c.cash;
    if (c.bought) {
      EXPECT_EQ(events[0]["id"].AsString(), "SelecrVehicle:UnlockedC5");
      EXPECT_EQ(Prefs::GetInt("multiPlayerSelectedVehicle"), 5) << "the re-check makes it the race vehicle";
    }
  }
}

TEST_F(PurchaseChecrTest, RechecksHalfASecondAfterAFocusChange) {
  PurchaseChecr* p = Open("C3");
  ASSERT_TRUE(p->lockGroup->activeSelf());
  Prefs::SetInt("C3", 1);  // bought elsewhere while the game was in the background
  Engine::Get().SendApplicationFocus(true);
  // 0.4 s is before the re-check and 0.2 s more makes 0.6 s, past the half second. The first check
  // also shows that a changed preference alone does not refresh the panel.
  Engine::Get().Advance(0.4);
  EXPECT_TRUE(p->lockGroup->activeSelf());
  Engine::Get().Advance(0.2);
  EXPECT_FALSE(p->lockGroup->activeSelf());
  EXPECT_TRUE(p->drivebutton->activeSelf());
}

TEST_F(PurchaseChecrTest, ToolsReachThePanelByName) {
  Prefs::SetInt("VudozUdopAvailCash", 9000);
  Open("C4");
  EXPECT_EQ(Registry::Get("PurchaseChecr.vname").value.AsString(), "C4");
  ASSERT_TRUE(Registry::Call("PurchaseChecr.OnBuyClick", {}).ok);
  // 9000 less C4's price of 4000.
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 5000);
  EXPECT_EQ(Registry::Get("PurchaseChecr.priceText").value["text"].AsString(), "4000")
      << "texts keep the last locked vehicle's values";
  EXPECT_EQ(Registry::Call("GameManager.GetCost", {Value("C21")}).value.AsInt(), 0);
  EXPECT_TRUE(Registry::Call("GameManager.IsVUnLocked", {Value()}).value.AsBool());
}

}  // namespace

namespace {

// The panel as the gameplay scene builds it for a player: labelled texts, handling bars, the
// message line, and the purchase question on the same canvas.
void BuildAskingPanelScene(Scene& scene) {
  // The base scene comes first, because the lookup below takes the front of the result and needs
  // LockPanel to exist.
  BuildPanelScene(scene);
  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  PurchaseConfirm::Build(canvas);
  PurchaseChecr* checr = GameObject::FindAllByName("LockPanel").front()->GetComponent<PurchaseChecr>();
  checr->nameText = GameObject::Create("Name", checr->lockGroup.get())->AddComponent<Text>();
  checr->messageText = GameObject::Create("Message", checr->lockGroup.get())->AddComponent<Text>();
  // One bar for each of the four values Handling returns.
  for (int k = 0; k < 4; ++k)
    checr->handlingBars.emplace_back(GameObject::Create("Bar", checr->lockGroup.get())->AddComponent<RectTransform>());
}

class AskingPanelTest : public PurchaseChecrTest {
 protected:
  SceneBuilder Builder() const override { return BuildAskingPanelScene; }
  // Tests the instance before asking it, so a scene without the question counts as not asking.
  static bool Asking() { return PurchaseConfirm::inst && PurchaseConfirm::inst->isOpen(); }
};

// Handling gives fractions, with 1 as the best of the table, and a bar at 1 is barWidth long. A
// name outside the table, such as X1, gives four zeros.
TEST_F(AskingPanelTest, ThePanelNamesTheVehicleAndShowsItsHandlingAsBars) {
  PurchaseChecr* p = Open("C5");
  EXPECT_EQ(p->nameText->text, "C5 SALOON");
  float full = p->barWidth;
  for (auto& bar : p->handlingBars) {
    EXPECT_GT(bar->sizeDelta.x, 0);
    EXPECT_LE(bar->sizeDelta.x, full);
  }
  // The starter is slower than the best of the table, and is not the lightest.
  std::array<float, 4> starter = PurchaseChecr::Handling("C1");
  EXPECT_LT(starter[0], 1.0f);
  EXPECT_LT(starter[0], PurchaseChecr::Handling("C5")[0]) << "C5 is faster than C1";
  EXPECT_EQ(PurchaseChecr::Handling("X1"), (std::array<float, 4>{0, 0, 0, 0}));
}

// The shortfall is price less cash, 7500 - 7499 = 1, and then no question opens. Otherwise money,
// flag and analytics event change only after ConfirmBuy; CancelBuy leaves all three as they were.
// With 10000 the question announces 2500 left.
TEST_F(AskingPanelTest, BuyAsksFirstAndSaysWhatIsMissingWhenTheCashFallsShort) {
  const struct {
    int cash;
    const char* answer;  // "" when no question opens
    bool bought;
    const char* message;
  } cases[] = {{7499, "", false, "YOU NEED 1 MORE CASH"},
               {7500, "CancelBuy", false, ""},
               {7500, "ConfirmBuy", true, ""},
               {10000, "ConfirmBuy", true, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cash) + " " + c.answer);
    Prefs::DeleteAll();
    AnalyticsEvents::Clear();
    Prefs::SetInt("VudozUdopAvailCash", c.cash);
    PurchaseChecr* p = Open("C5");
    p->OnBuyClick();
    EXPECT_EQ(p->messageText->text, c.message);
    EXPECT_EQ(Asking(), *c.answer != 0);
    EXPECT_EQ(Prefs::GetInt("C5"), 0) << "nothing is spent before the answer";
    if (*c.answer) {
      EXPECT_EQ(PurchaseConfirm::inst->titleText->text, "C5 SALOON");
      EXPECT_EQ(PurchaseConfirm::inst->priceText->text, "PRICE 7500");
      EXPECT_EQ(PurchaseConfirm::inst->balanceText->text, "CASH AFTER " + std::to_string(c.cash - 7500));
      PurchaseConfirm::inst->ButtonActions(c.answer);
    }
    EXPECT_EQ(Prefs::GetInt("C5"), c.bought ? 1 : 0);
    EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), c.bought ? c.cash - 7500 : c.cash);
    EXPECT_EQ(p->drivebutton->activeSelf(), c.bought);
    EXPECT_EQ(AnalyticsEvents::Since(0).size(), c.bought ? 1u : 0u);
  }
}

TEST_F(AskingPanelTest, WatchedVideosCountDownToTheUnlock) {
  // C33 unlocks after five videos; C5 has none and is sold for cash only.
  PurchaseChecr* p = Open("C5");
  p->OnWatchVidClick();
  EXPECT_EQ(p->messageText->text, "This one is bought with cash only");
  p = Open("C33");
  ASSERT_EQ(p->videoText->text, "5");
  // Without the services layer nothing plays, and the panel says so.
  p->OnWatchVidClick();
  EXPECT_EQ(p->messageText->text, "No video is ready");
  // Set by hand because the refused press above played nothing, and the payments below need to
  // know which vehicle they count for.
  p->videoVehicle = "C33";  // as a press with the services layer online leaves it
  // After payments one to four the text reads 4, 3, 2, 1; the fifth sets the C33 flag and brings
  // up the drive button.
  for (int watched = 1; watched <= 5; ++watched) {
    SCOPED_TRACE(watched);
    ASSERT_TRUE(RewardScreens::Pay(RewardType_Velmora::vehicleVideo));
    EXPECT_EQ(Prefs::GetInt("C33"), watched == 5 ? 1 : 0);
    if (watched < 5) {
      EXPECT_EQ(p->videoText->text, std::to_string(5 - watched));
    }
  }
  EXPECT_TRUE(p->drivebutton->activeSelf());
  // A video finished after the unlock pays nothing more.
  ASSERT_TRUE(RewardScreens::Pay(RewardType_Velmora::vehicleVideo));
  // The extra payment is still accepted, but the remaining count stays at 0 and does not go
  // negative.
  EXPECT_EQ(GameManager::GetVideoCount("C33"), 0);
}

}  // namespace
