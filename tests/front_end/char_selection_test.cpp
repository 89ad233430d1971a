// The character carousel: keys of the first visit, buying and choosing, paging, and the
// background load that choosing releases.
#include <string>

#include "front_end/character_pedestal.h"
#include "front_end/front_end_data.h"
#include "front_end/horizontal_scroll_snap.h"
#include "front_end/purchase_confirm.h"
#include "front_end_fixture.h"
#include "platform/render/screen.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "scenes/char_selection_scene.h"

namespace front_end_test {
namespace {

// Opens the real character screen over saved keys that a test has set, then works it through its
// buttons, its page methods or a dragged pointer. Results are read back from the keys, the cash,
// the logged design events and which objects are active. Buying and choosing are separate steps: a
// purchase goes through a question and only changes the unlock key and the cash, while choosing
// sets the selected character and raises the loading cover. Keys changed while the screen is open
// are given one frame before the screen is checked or pressed again.
class CharSelectionTest : public FrontEndFixture {
 protected:
  static HorizontalScrollSnap& Screen() { return *Obj("CharacterScreen")->GetComponent<HorizontalScrollSnap>(); }
  static void OpenScreen() { Open("CharacterScreen", BuildCharSelectionScene); }
};

TEST_F(CharSelectionTest, TheFirstVisitFreesCharacterOneAndHighlightsIt) {
  OpenScreen();
  EXPECT_EQ(Prefs::GetInt("CharUnlocked1"), 1);
  // The default of -1 tells a key written as 0 from one never written, so the first visit must
  // really store the locked state.
  for (int n = 2; n <= 8; ++n) EXPECT_EQ(Prefs::GetInt("CharUnlocked" + std::to_string(n), -1), 0) << n;
  EXPECT_EQ(Prefs::GetInt("SelectedChar"), 1);
  auto& frames = Screen().GreenSelectedFrame;
  // An ASSERT, because the lines below index the list. It counts from zero, so frames[0] belongs
  // to character 1.
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_TRUE(frames[0]->activeSelf());
  for (int n = 1; n < 8; ++n) EXPECT_FALSE(frames[n]->activeSelf()) << n;
  EXPECT_EQ(Screen().loadingScene(), "TutorialScene");
}

TEST_F(CharSelectionTest, BuyingAsksFirstNeedsTheWholePriceAndDoesNotChoose) {
  // Index 3 is character 4. The balances below are built around this price, so a changed price
  // list fails here first.
  ASSERT_EQ(FrontEndData::Characters()[3].price, 5000);
  // The balances sit on both sides of the price: 5000 - 5000 leaves 0 and buys, 7000 would leave
  // 2000 but is cancelled, and 4999 is 1 short.
  struct Case {
    int balance;
    const char* answer;  // the button pressed on the question
    bool buys;
    const char* line;    // what the question says under the price
  } cases[] = {{5000, "ConfirmBuy", true, "CASH AFTER 0"},
               {7000, "CancelBuy", false, "CASH AFTER 2000"},
               {4999, "ShortOk", false, "YOU NEED 1 MORE CASH"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    // The buying case leaves character 4 unlocked and the cash at 0, so keys and events are wiped
    // before each case.
    Prefs::DeleteAll();
    AnalyticsEvents::Clear();
    Prefs::SetInt("VudozUdopAvailCash", c.balance);
    OpenScreen();
    Screen().ButtonActions("BuyChar4");
    // Nothing is spent on the first press: the question names the driver and the price.
    ASSERT_TRUE(Visible("ConfirmPopup"));
    EXPECT_EQ(Prefs::GetInt("CharUnlocked4"), 0);
    EXPECT_EQ(PurchaseConfirm::inst->titleText->text, "Fern");
    EXPECT_EQ(PurchaseConfirm::inst->priceText->text, "PRICE 5000");
    EXPECT_EQ(PurchaseConfirm::inst->balanceText->text, c.line);
    // The confirm button answers at 5000 and 7000 but not at 4999; an exact balance is enough.
    EXPECT_EQ(Pressable("ConfirmBuy"), c.balance >= 5000);
    Press(c.answer);
    EXPECT_FALSE(Visible("ConfirmPopup"));
    EXPECT_EQ(Prefs::GetInt("CharUnlocked4"), c.buys ? 1 : 0);
    EXPECT_EQ(Cash(), c.buys ? 0 : c.balance);
    EXPECT_EQ(Prefs::GetInt("SelectedChar"), 1);
    EXPECT_FALSE(Visible("Loading"));
    EXPECT_EQ(DesignEvents(), c.buys ? std::vector<std::string>{"CharSel:UnlockedCharacter4"} : std::vector<std::string>{});
  }
  // Bought, the same button now chooses.
  Prefs::SetInt("CharUnlocked4", 1);
  // The last case ended with character 4 still locked, hence the key written by hand; the screen
  // gets one frame before the press.
  Engine::Get().Step(1);
  Press("BuyChar4");
  EXPECT_EQ(Prefs::GetInt("SelectedChar"), 4);
  EXPECT_TRUE(Visible("Loading"));
}

TEST_F(CharSelectionTest, EveryDriverStandsOnTheirPedestalWhileTheirCardIsInViewLockedOnesDimmed) {
  // Before `::` the compiler looks up only types and namespaces, so this is the platform's Screen
  // and not the fixture's Screen() method.
  Screen::width = 1280;
  Screen::height = 720;
  Prefs::SetInt("CharUnlocked1", 1);
  Prefs::SetInt("CharUnlocked2", 0);
  Prefs::SetInt("CharUnlocked3", 1);
  for (int n = 4; n <= 8; ++n) Prefs::SetInt("CharUnlocked" + std::to_string(n), 0);
  OpenScreen();
  auto& s = Screen();
  auto model = [](int n) { return Obj("Model" + std::to_string(n)); };
  auto pedestal = [](int n) { return Obj("Pedestal" + std::to_string(n))->GetComponent<CharacterPedestal>(); };
  Engine::Get().Step(1);
  EXPECT_TRUE(model(1)->activeSelf());
  EXPECT_TRUE(model(2)->activeSelf()) << "a locked driver stands there too";
  EXPECT_FALSE(model(5)->activeSelf()) << "page 3 is out of view";
  // Out to page 3 and back: each page's drivers come into view, and those left come back.
  const struct {
    int page;
    std::vector<int> shown;
  } stops[] = {{1, {3, 4}}, {2, {5, 6}}, {3, {7, 8}}, {2, {5, 6}}, {1, {3, 4}}, {0, {1, 2}}};
  // Pages count from zero and hold two drivers each: page p shows 2p + 1 and 2p + 2, so page 2
  // shows 5 and 6. Neighbouring stops are one page apart, so a single click reaches each of them.
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.page);
    if (stop.page > s.i) s.OnRightBtnClicked();
    else s.OnLeftBtnClicked();
    // Gives the strip time to slide before the models are checked; the page number itself changes
    // with the click.
    Engine::Get().Advance(0.6);
    ASSERT_EQ(s.i, stop.page);
    for (int n : stop.shown) EXPECT_TRUE(model(n)->activeSelf()) << "Model" << n;
  }
  EXPECT_FALSE(pedestal(1)->dimmed());
  EXPECT_TRUE(pedestal(2)->dimmed());
  // Driver 3 is on the next page by now, yet not dimmed: dimming follows the lock, not the view.
  EXPECT_FALSE(pedestal(3)->dimmed());
  EXPECT_TRUE(pedestal(2)->lockTag->activeSelf()) << "the lock and the price over a locked driver";
  EXPECT_FALSE(pedestal(1)->lockTag->activeSelf());
  // Bought, the driver is lit again.
  Prefs::SetInt("CharUnlocked2", 1);
  Engine::Get().Step(1);
  EXPECT_FALSE(pedestal(2)->dimmed());
}

TEST_F(CharSelectionTest, TheCardsShowBuyForLockedAndChooseForUnlockedCharacters) {
  Prefs::SetInt("CharUnlocked1", 1);
  Prefs::SetInt("CharUnlocked2", 1);
  OpenScreen();
  auto& s = Screen();
  EXPECT_TRUE(s.allAvailButtons[1]->activeSelf());
  EXPECT_FALSE(s.allBuyButtons[1]->activeSelf());
  // The lists count from zero, so index 2 is character 3. No key was set for it here, and it
  // counts as locked.
  EXPECT_TRUE(s.allBuyButtons[2]->activeSelf());
  EXPECT_FALSE(s.allAvailButtons[2]->activeSelf());
}

TEST_F(CharSelectionTest, ThePageButtonsHideAtTheEnds) {
  OpenScreen();
  auto& s = Screen();
  EXPECT_FALSE(s.LeftBtn->activeSelf());
  EXPECT_TRUE(s.RightBtn->activeSelf());
  // No frame runs between the clicks, so each must update the page and both buttons at once, and a
  // second click must count while the first slide is still due. Eight characters, two to a page,
  // make 3 the last page.
  s.OnRightBtnClicked();
  s.OnRightBtnClicked();
  EXPECT_EQ(s.i, 2);
  EXPECT_TRUE(s.RightBtn->activeSelf());
  s.OnRightBtnClicked();
  EXPECT_EQ(s.i, 3);
  EXPECT_FALSE(s.RightBtn->activeSelf());
  EXPECT_TRUE(s.LeftBtn->activeSelf());
  s.OnLeftBtnClicked();
  s.OnLeftBtnClicked();
  EXPECT_EQ(s.i, 1);
  s.OnLeftBtnClicked();
  EXPECT_EQ(s.i, 0);
  EXPECT_FALSE(s.LeftBtn->activeSelf());
  EXPECT_TRUE(s.RightBtn->activeSelf());
}

TEST_F(CharSelectionTest, APageButtonSlidesTheStripAndTheCentreCardFollows) {
  OpenScreen();
  auto& s = Screen();
  Engine::Get().Step(1);
  EXPECT_EQ(s.minbttnnumber, 1);
  s.OnRightBtnClicked();
  s.OnRightBtnClicked();
  Engine::Get().Advance(0.6);
  // Page 3 holds characters 5 and 6 around the strip's centre.
  EXPECT_TRUE(s.minbttnnumber == 5 || s.minbttnnumber == 6) << s.minbttnnumber;
  EXPECT_EQ(s.CentreButton, "Char" + std::to_string(s.minbttnnumber));
  // Later pages come in from the right, so the content's x goes negative.
  EXPECT_LT(s.strip->content->transform.localPosition.x, 0);
}

TEST_F(CharSelectionTest, DraggingTheStripBrowsesTheCharactersWithoutPressingTheirButtons) {
  Screen::width = 1280;
  Screen::height = 720;
  OpenScreen();
  EventSystem events;
  // The engine is handed the address of a local, so it must be removed before the test returns. An
  // ASSERT between here and RemoveSystem could return early and leave the engine with a dangling
  // pointer.
  Engine::Get().AddSystem(&events);
  auto& s = Screen();
  // From a card's button across most of the strip, to the left.
  events.PointerDown({700, 200});
  // Thirty moves of 20, one frame each, carry the pointer from 700 to 100. The strip is only
  // required to have moved more than 400 of those 600.
  for (float x = 680; x >= 100; x -= 20) {
    events.PointerMove({x, 200});
    Engine::Get().Step(1);
  }
  events.PointerUp({100, 200});
  Engine::Get().Step(2);
  Engine::Get().RemoveSystem(&events);
  EXPECT_LT(s.strip->content->transform.localPosition.x, -400);
  EXPECT_GE(s.minbttnnumber, 3);
  EXPECT_EQ(Prefs::GetInt("SelectedChar"), 1);
  EXPECT_FALSE(Visible("Loading"));
}

TEST_F(CharSelectionTest, TheChosenCharacterOpensTheTutorialOrTheRampsWhenTheLoadHasFinished) {
  for (int tutorialDone : {0, 1}) {
    SCOPED_TRACE(tutorialDone);
    Prefs::DeleteAll();
    Prefs::SetInt("IsTutorialDone", tutorialDone);
    SceneManager::Register("CharacterScreen", 39, BuildCharSelectionScene);
    SceneManager::LoadScene("CharacterScreen");
    Engine::Get().Step(2);
    // Chosen in the screen's first frame, before the load is through: the screen stays, covered.
    ASSERT_EQ(Screen().loadingScene(), tutorialDone ? "SelectRamp" : "TutorialScene");
    Press("BuyChar1");
    EXPECT_TRUE(Visible("Loading"));
    // Choosing does not switch scenes within the press; the change comes in a later frame.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "CharacterScreen");
    std::string expected = tutorialDone ? "SelectRamp" : "TutorialScene";
    // Stops at the first frame that shows the expected scene, and gives up after ten.
    for (int frame = 0; frame < 10 && SceneManager::ActiveSceneName() != expected; ++frame) Engine::Get().Step(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), expected);
  }
}

TEST_F(CharSelectionTest, TheLoadWaitsForAChoiceAndBackGoesToTheMenu) {
  OpenScreen();
  // Thirty frames without a choice: a load that opened its scene by itself would show up here.
  Engine::Get().Step(30);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "CharacterScreen");
  Press("Back");
  // Back must win over the tutorial or ramp load that is still waiting for a choice.
  EXPECT_EQ(SceneAfterFrames(), "Menu");
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"CharSel:back"});
}

}  // namespace
}  // namespace front_end_test
