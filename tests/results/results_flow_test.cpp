// The ways on from the results screens: whatever the player does, paused or not, with videos
// reported late or twice, with popups stacked, the next scene runs and every reward pays once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_layout.h"
#include "results_fixture.h"

namespace results_test {
namespace {

class ResultsFlowTest : public ResultsFixture {
 protected:
  static NewLcManager& lc() { return *NewLcManager::inst; }
  static LevelComplete& classic() { return *LevelComplete::obj; }
  static void PressEscape() {
    Input::SetKey("Escape", true);
    Engine::Get().Step(1);
    Input::SetKey("Escape", false);
    Engine::Get().Step(1);
  }
  // The object the pointer hits at the middle of the screen.
  static GameObject* HitAtCentre() {
    auto nodes = UiLayout::Build(1280, 720);
    int i = EventSystem::Raycast(nodes, {640, 360});
    return i < 0 ? nullptr : nodes[i].object;
  }
  static bool Inside(GameObject* obj, const Ref<GameObject>& page) {
    for (GameObject* o = obj; o; o = o->parent())
      if (o == page.get()) return true;
    return false;
  }
};

TEST_F(ResultsFlowTest, EveryRoadOutOfAPausedResultsScreenStartsTheNextSceneRunning) {
  const struct {
    const char* road;
    std::function<void()> open, leave;
  } roads[] = {
      {"classic Next", [] { classic().ShowLCPage(); }, [] { classic().OnNextClick(); }},
      {"classic Retry", [] { classic().ShowLCPage(); }, [] { classic().OnRetryClick(); }},
      {"classic ramps", [] { classic().ShowLCPage(); }, [] { classic().back(); }},
      {"final Play",
       [] {
         lc().ShowLC();
         lc().ShowFinalLc();
       },
       [] { lc().ButtonActions("Play"); }},
      {"final Back", [] { lc().ShowLC(); }, [] { lc().ButtonActions("Back"); }},
      {"failed Retry", [] { NewLfManager::inst->ShowLF(); }, [] { NewLfManager::inst->ButtonActions("Play"); }},
      {"failed ramps", [] { NewLfManager::inst->ShowLF(); }, [] { NewLfManager::inst->ButtonActions("ChangeRamp"); }},
  };
  for (const auto& r : roads) {
    TearDown();
    SetUp();
    Prefs::SetInt("SelectedRamp", 4);
    Prefs::SetInt("TotalRampsUnlocked", 4);
    classic().pausebtn->SetActive(true);  // as the player left it, driving
    r.open();
    EXPECT_FALSE(Visible(classic().pausebtn)) << r.road << ": no pause over a results screen";
    classic().OnPauseClick();  // paused all the same
    ASSERT_EQ(Time::timeScale, 0) << r.road;
    std::size_t loads = SceneManager::History().size();
    r.leave();
    Engine::Get().Step(1);
    EXPECT_EQ(SceneManager::History().size(), loads + 1) << r.road << ": a scene was loaded";
    EXPECT_EQ(Time::timeScale, 1) << r.road;
  }
}

TEST_F(ResultsFlowTest, AVideoRewardReportedLateOrTwicePaysOncePerOpeningOfItsPage) {
  Prefs::SetInt("SelectedRamp", 3);
  Prefs::SetInt("TotalRampsUnlocked", 3);
  lc().ShowLC();
  lc().LevelClearDoubleCash();
  lc().LevelClearDoubleCash();  // the same video reported twice
  EXPECT_EQ(Cash(), 1500);
  lc().DoubleReward();
  lc().DoubleReward();
  EXPECT_EQ(Cash(), 1500 + 2 * 300) << "twice the entry for three ramps, once";
  lc().LuckyReward();  // its popup was never opened
  EXPECT_EQ(Cash(), 2100);

  // Declined, then the video's reward arrives after all.
  TearDown();
  SetUp();
  Prefs::SetInt("SelectedRamp", 3);
  Prefs::SetInt("TotalRampsUnlocked", 3);
  lc().ShowLC();
  Press("levelClearNoThanks");
  EXPECT_EQ(Cash(), 350);
  lc().LevelClearDoubleCash();
  EXPECT_EQ(Cash(), 350);
}

TEST_F(ResultsFlowTest, APageShownLaterIsDrawnOnTopAndTakesTheClicks) {
  Prefs::SetInt("SelectedRamp", 1);
  Prefs::SetInt("TotalRampsUnlocked", 1);
  classic().ShowLCPage();
  lc().ShowLC();  // the level-clear popup lies in a screen built before the classic page
  EXPECT_TRUE(Inside(HitAtCentre(), lc().levelClearObj));
  // After the first ramp the share prompt opens with the final page and lies over it.
  Press("levelClearNoThanks");
  EXPECT_TRUE(Visible(lc().lcObj));
  EXPECT_TRUE(Inside(HitAtCentre(), lc().SharePopUp));
}

TEST_F(ResultsFlowTest, EscapeIsTheBackButtonOfTheScreenOnTopAndPausesTheRunOtherwise) {
  PressEscape();
  EXPECT_TRUE(Visible(classic().pausePage)) << "during the run it opens the pause page";
  EXPECT_EQ(Time::timeScale, 0);
  PressEscape();
  EXPECT_FALSE(Visible(classic().pausePage));
  EXPECT_EQ(Time::timeScale, 1);

  Prefs::SetInt("SelectedRamp", 1);
  Prefs::SetInt("TotalRampsUnlocked", 1);
  lc().ShowLC();
  Press("levelClearNoThanks");
  ASSERT_TRUE(Visible(lc().SharePopUp));
  PressEscape();
  EXPECT_FALSE(Visible(lc().SharePopUp)) << "the popup on top goes first";
  EXPECT_EQ(SceneManager::ActiveSceneName(), kScene);
  EXPECT_FALSE(Visible(classic().pausePage));
  Engine::Get().Advance(2.5);  // the page's back button comes in
  PressEscape();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "CharSelection");
}

}  // namespace
}  // namespace results_test
