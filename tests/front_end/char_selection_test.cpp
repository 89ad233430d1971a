// The character carousel: keys of the first visit, buying and choosing, paging, and the
// background load that choosing releases.
#include <string>

#include "front_end/front_end_data.h"
#include "front_end/horizontal_scroll_snap.h"
#include "front_end_fixture.h"
#include "platform/render/screen.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "scenes/char_selection_scene.h"

namespace front_end_test {
namespace {

class CharSelectionTest : public FrontEndFixture {
 protected:
  static HorizontalScrollSnap& Screen() { return *Obj("CharacterScreen")->GetComponent<HorizontalScrollSnap>(); }
  static void OpenScreen() { Open("CharacterScreen", BuildCharSelectionScene); }
};

TEST_F(CharSelectionTest, TheFirstVisitFreesCharacterOneAndHighlightsIt) {
  OpenScreen();
  EXPECT_EQ(Prefs::GetInt("CharUnlocked1"), 1);
  for (int n = 2; n <= 8; ++n) EXPECT_EQ(Prefs::GetInt("CharUnlocked" + std::to_string(n), -1), 0) << n;
  EXPECT_EQ(Prefs::GetInt("SelectedChar"), 1);
  auto& frames = Screen().GreenSelectedFrame;
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_TRUE(frames[0]->activeSelf());
  for (int n = 1; n < 8; ++n) EXPECT_FALSE(frames[n]->activeSelf()) << n;
  EXPECT_EQ(Screen().loadingScene(), "TutorialScene");
}

TEST_F(CharSelectionTest, BuyingNeedsTheWholePriceAndDoesNotChoose) {
  ASSERT_EQ(FrontEndData::Characters()[3].price, 5000);
  struct Case {
    int balance;
    bool buys;
  } cases[] = {{5000, true}, {4999, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    Prefs::DeleteAll();
    AnalyticsEvents::Clear();
    Prefs::SetInt("VudozUdopAvailCash", c.balance);
    OpenScreen();
    Screen().ButtonActions("BuyChar4");
    EXPECT_EQ(Prefs::GetInt("CharUnlocked4"), c.buys ? 1 : 0);
    EXPECT_EQ(Cash(), c.buys ? 0 : 4999);
    EXPECT_EQ(Prefs::GetInt("SelectedChar"), 1);
    EXPECT_FALSE(Visible("Loading"));
    EXPECT_EQ(DesignEvents(), c.buys ? std::vector<std::string>{"CharSel:UnlockedCharacter4"} : std::vector<std::string>{});
  }
  // Bought, the same button now chooses.
  Prefs::SetInt("CharUnlocked4", 1);
  Engine::Get().Step(1);
  Press("BuyChar4");
  EXPECT_EQ(Prefs::GetInt("SelectedChar"), 4);
  EXPECT_TRUE(Visible("Loading"));
}

TEST_F(CharSelectionTest, TheCardsShowBuyForLockedAndChooseForUnlockedCharacters) {
  Prefs::SetInt("CharUnlocked1", 1);
  Prefs::SetInt("CharUnlocked2", 1);
  OpenScreen();
  auto& s = Screen();
  EXPECT_TRUE(s.allAvailButtons[1]->activeSelf());
  EXPECT_FALSE(s.allBuyButtons[1]->activeSelf());
  EXPECT_TRUE(s.allBuyButtons[2]->activeSelf());
  EXPECT_FALSE(s.allAvailButtons[2]->activeSelf());
}

TEST_F(CharSelectionTest, ThePageButtonsHideAtTheEnds) {
  OpenScreen();
  auto& s = Screen();
  EXPECT_FALSE(s.LeftBtn->activeSelf());
  EXPECT_TRUE(s.RightBtn->activeSelf());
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
  EXPECT_LT(s.strip->content->transform.localPosition.x, 0);
}

TEST_F(CharSelectionTest, DraggingTheStripBrowsesTheCharactersWithoutPressingTheirButtons) {
  Screen::width = 1280;
  Screen::height = 720;
  OpenScreen();
  EventSystem events;
  Engine::Get().AddSystem(&events);
  auto& s = Screen();
  // From a card's button across most of the strip, to the left.
  events.PointerDown({700, 200});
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
    EXPECT_EQ(SceneManager::ActiveSceneName(), "CharacterScreen");
    std::string expected = tutorialDone ? "SelectRamp" : "TutorialScene";
    for (int frame = 0; frame < 10 && SceneManager::ActiveSceneName() != expected; ++frame) Engine::Get().Step(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), expected);
  }
}

TEST_F(CharSelectionTest, TheLoadWaitsForAChoiceAndBackGoesToTheMenu) {
  OpenScreen();
  Engine::Get().Step(30);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "CharacterScreen");
  Press("Back");
  EXPECT_EQ(SceneAfterFrames(), "Menu");
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"CharSel:back"});
}

}  // namespace
}  // namespace front_end_test
