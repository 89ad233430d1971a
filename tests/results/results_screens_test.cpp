/*
 * Checks the results screens built by the fixture: which operation a button is bound to, where
 * buttons and texts land on a 1280 by 720 screen, how the final page moves in, and what shows when
 * the scene starts. Pages are looked up by object name and opened either directly with SetActive
 * or through their managers, then measured with UiLayout once the engine has been stepped. The
 * scene is loaded anew for each test, but inside a test the pages share it, so what one step
 * leaves open or stored in Prefs carries into the next.
 */
#include "results/results_screens.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/rect.h"
#include "platform/ui/ui_layout.h"
#include "results/level_complete.h"
#include "results/new_lc_manager.h"
#include "results/new_lf_manager.h"
#include "results_fixture.h"

namespace results_test {
namespace {

class ResultsScreensTest : public ResultsFixture {
 protected:
  // The button of that name below `root`, or null.
  static Button* ButtonUnder(GameObject* root, const std::string& name) {
    // The argument true takes in inactive children, because the pages are still hidden when the
    // bindings are checked. The first match in the order of the children wins.
    for (Button* b : root->GetComponentsInChildren<Button>(true))
      if (b->gameObject->name == name) return b;
    return nullptr;
  }
};

TEST_F(ResultsScreensTest, EveryButtonNameReachesItsScreen) {
  const struct {
    const char* root;
    std::vector<std::string> names;
    const char* op;  // "" when the name is the operation of the root's screen
  } groups[] = {
      {"NewLcManager",
       {"levelClearDoubleCash", "levelClearNoThanks", "FreeCash", "DoubleCash", "Share", "Play", "ChangeRamp", "Back",
        "RateGame", "RateNoThanks", "Rate", "LuckyDoubleRewaed", "LuckyDoubleRewaedClose"},
       "NewLcManager.ButtonActions"},
      {"NewLcManager", {"FShare", "CloseSharePopUp", "UnlockCharPopUpClose"}, ""},
      {"NewLfManager", {"Play", "ChangeVehicle", "ChangeRamp", "Back", "FreeCash", "DoubleCash", "Share"},
       "NewLfManager.ButtonActions"},
  };
  for (const auto& group : groups)
    for (const auto& name : group.names) {
      Button* button = ButtonUnder(Obj(group.root), name);
      ASSERT_NE(button, nullptr) << group.root << " " << name;
      // An empty op makes the name itself the operation: FShare must be bound to
      // NewLcManager.FShare, while Play in the first group must be bound to
      // NewLcManager.ButtonActions.
      std::string op = *group.op ? group.op : std::string(group.root) + "." + name;
      EXPECT_TRUE(button->IsBoundTo(op)) << name << " -> " << op;
    }
  EXPECT_TRUE(ButtonUnder(Obj("NewLcManager"), "FbShare")->IsBoundTo("NewLcManager.fbshareBUTTON"));
  // Here the search goes by operation, not by button name: one button bound to it anywhere below
  // LevelComplete is enough, hidden or not.
  for (const char* op : {"OnNextClick", "OnRetryClick", "OnHomeClick", "RateNShareCLose", "OnShareClickOnPopup",
                         "OnRateClickOnPopup", "Reward2X", "OnPauseClick", "pauseClose", "pauseRetry",
                         "pausemoregames", "ShowMoreGames", "back"}) {
    bool bound = false;
    for (Button* b : Obj("LevelComplete")->GetComponentsInChildren<Button>(true))
      bound = bound || b->IsBoundTo(std::string("LevelComplete.") + op);
    EXPECT_TRUE(bound) << op;
  }
}

TEST_F(ResultsScreensTest, EveryPageFitsTheScreenWithoutOverlappingButtons) {
  const char* pages[] = {"LevelClear", "LC", "RateUs", "LuckyReward", "SharePopUp", "UnlockCharPopUp",
                         "LF", "LCPage", "SharePrompt", "RatePrompt", "PausePage"};
  const Rect screen{0, 0, 1280, 720};
  for (const char* name : pages) {
    GameObject* page = Obj(name);
    ASSERT_NE(page, nullptr) << name;
    // Switched on directly, so the managers' opening steps, with their rewards and animations,
    // stay out of the measurement.
    page->SetActive(true);
    Engine::Get().Advance(0.1);
    std::vector<std::pair<std::string, Rect>> rects;
    for (Button* b : page->GetComponentsInChildren<Button>()) {
      Rect r = UiLayout::ScreenRectOf(b->gameObject);
      EXPECT_GT(r.width * r.height, 0) << name << "/" << b->gameObject->name;
      // The intersection equals the button only when it lies wholly on the screen: one at x 1200
      // with width 100 would be cut to 80 and differ.
      EXPECT_EQ(screen.Intersect(r), r) << name << "/" << b->gameObject->name << " leaves the screen";
      for (const auto& [other, o] : rects)
        EXPECT_EQ(r.Intersect(o).width * r.Intersect(o).height, 0) << name << ": " << b->gameObject->name << " covers " << other;
      rects.emplace_back(b->gameObject->name, r);
    }
    // Without this a page that shows no button would pass, since the loop above would check
    // nothing.
    EXPECT_FALSE(rects.empty()) << name;
    page->SetActive(false);
  }
}

TEST_F(ResultsScreensTest, TheFinalPageComesInFromOffScreenAndSettles) {
  Prefs::SetInt("SelectedRamp", 1);
  Prefs::SetInt("TotalRampsUnlocked", 1);
  NewLcManager& lc = *NewLcManager::inst;
  lc.ShowLC();
  lc.ShowFinalLc();
  Engine::Get().Step(1);
  EXPECT_LT(lc.lcBg->transform.localScale.x, 0.01f) << "the panel grows from nothing";
  // Screen y grows upwards, so a centre below 0 is under the screen and one above 720 is over it.
  EXPECT_LT(UiLayout::ScreenRectOf(lc.PlayBtn.get()).center().y, 0) << "play waits below the screen";
  EXPECT_GT(UiLayout::ScreenRectOf(lc.backBtn.get()).center().y, 720) << "back waits above it";
  Engine::Get().Advance(2.5);
  // Compared exactly: the animation has to end on its target, not merely close to it.
  EXPECT_EQ(lc.lcBg->transform.localScale, Vector3::one());
  Rect play = UiLayout::ScreenRectOf(lc.PlayBtn.get());
  EXPECT_EQ(play.y, 40) << "play settles on the bottom row";
  // The upper edge of the back button rests 30 units under the top of the screen.
  EXPECT_EQ(UiLayout::ScreenRectOf(lc.backBtn.get()).yMax(), 690);
}

TEST_F(ResultsScreensTest, OnlyTheLoadingCoverShowsWhenTheRunStarts) {
  for (const char* name : {"LevelClear", "Effects", "LC", "RateUs", "LuckyReward", "SharePopUp", "UnlockCharPopUp",
                           "CompleteSound", "LF", "FailSound", "LCPage", "SharePrompt", "RatePrompt", "PausePage",
                           "PauseBtn"})
    EXPECT_FALSE(Visible(name)) << name;
  EXPECT_TRUE(Visible("LoadingCover"));
  // The three instances must be set although their pages are hidden, because the tests open the
  // pages through them.
  EXPECT_TRUE(NewLcManager::inst && NewLfManager::inst && LevelComplete::obj);
}

}  // namespace
}  // namespace results_test

namespace results_test {
namespace {

// True for text with at least one digit and no letter: "1,500" is a figure, "Level 3" and "--" are
// not. The casts keep bytes above 127 from reaching the character functions as negative values,
// which is undefined.
bool IsFigure(const std::string& text) {
  bool digit = false;
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c))) return false;
    digit |= std::isdigit(static_cast<unsigned char>(c)) != 0;
  }
  return digit;
}

// Every figure a results page shows has its caption beside it (on its row, to its left) or just
// above it.
TEST_F(ResultsScreensTest, EveryFigureOnAResultsPageHasALabel) {
  // The order matters: the double cash of the level-clear page is what leads on to LC, so
  // LevelClear has to be open just before it. The ramp values set in the first entry stay in force
  // for the later ones.
  const struct {
    const char* page;
    std::function<void()> open;
  } pages[] = {
      {"LevelClear", [] {
         Prefs::SetInt("SelectedRamp", 2);
         Prefs::SetInt("TotalRampsUnlocked", 2);
         NewLcManager::inst->ShowLC();
       }},
      {"LC", [] { NewLcManager::inst->LevelClearDoubleCash(); }},
      {"LF", [] { NewLfManager::inst->ShowLF(); }},
      {"LCPage", [] { LevelComplete::obj->ShowLCPage(); }},
  };
  for (const auto& p : pages) {
    p.open();
    // Long enough for the entry animations to finish, as positions are compared below.
    Engine::Get().Advance(3);
    GameObject* page = Obj(p.page);
    ASSERT_TRUE(Visible(page)) << p.page;
    // Empty texts and those on buttons are left out, so they count neither as figures nor as
    // captions.
    std::vector<Text*> shown;
    for (Text* t : page->GetComponentsInChildren<Text>())
      if (!t->text.empty() && !t->gameObject->GetComponentInParent<Button>()) shown.push_back(t);
    int figures = 0;
    for (Text* figure : shown) {
      if (!IsFigure(figure->text)) continue;
      ++figures;
      Rect f = UiLayout::ScreenRectOf(figure->gameObject);
      bool labelled = false;
      for (Text* caption : shown) {
        if (IsFigure(caption->text) || caption == figure) continue;
        Rect c = UiLayout::ScreenRectOf(caption->gameObject);
        // Same row means that the vertical ranges overlap and the caption ends at most 1 unit past
        // the figure's left edge: for a figure at x 600, a caption from 480 with width 120 ends at
        // 600 and fits.
        bool sameRow = c.y < f.y + f.height && f.y < c.y + c.height && c.x + c.width <= f.x + 1;
        bool above = std::abs((c.x + c.width / 2) - (f.x + f.width / 2)) < 80 && std::abs(c.y - f.y) <= 100 &&
                     !(c.y < f.y + f.height && f.y < c.y + c.height);
        labelled |= sameRow || above;
      }
      EXPECT_TRUE(labelled) << p.page << ": " << figure->gameObject->name << " \"" << figure->text << "\" has no label";
    }
    EXPECT_GE(figures, 1) << p.page;
    // LevelClear stays open because the next entry collects its reward, which is paid only while
    // that page is waiting for an answer.
    if (std::string(p.page) != "LevelClear") page->SetActive(false);
  }
}

}  // namespace
}  // namespace results_test
