/*
 * Checks the level-failed page of `NewLfManager`. `ShowLF` pays, stops the run and reports the
 * failed ramp in a single call, and the page's buttons then send an event and either stay or load
 * a scene. The page's double-cash reward runs through `NewLcManager::DoubleReward`, so the two
 * managers share the balance and the pay table.
 */
#include "results/new_lf_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "results_fixture.h"

namespace results_test {
namespace {

class NewLfManagerTest : public ResultsFixture {
 protected:
  NewLfManager& lf() { return *NewLfManager::inst; }
  // Unlike a clear, a failure needs no second step: the page is open and paid when this returns.
  void Fail(int ramp, int unlocked) {
    Prefs::SetInt("SelectedRamp", ramp);
    Prefs::SetInt("TotalRampsUnlocked", unlocked);
    lf().ShowLF();
  }
};

// The payment does not depend on the ramp and is not limited to once per scene: 40 + 500 = 540,
// then 540 + 500 = 1040.
TEST_F(NewLfManagerTest, EveryFailurePaysFiveHundredTheMomentThePageOpens) {
  Prefs::SetInt("VudozUdopAvailCash", 40);
  Fail(3, 4);
  EXPECT_EQ(Cash(), 540);
  Fail(3, 4);  // declining a skip offer after a failure opens the page again
  EXPECT_EQ(Cash(), 1040);
}

TEST_F(NewLfManagerTest, OpeningThePageStopsTheRunAndReportsTheRamp) {
  Fail(6, 6);
  EXPECT_TRUE(Visible(lf().lfObj));
  EXPECT_TRUE(Visible(lf().completeSound));
  EXPECT_TRUE(Visible(lf().lastCamera));
  EXPECT_FALSE(Visible(lf().controlsCanvas));
  EXPECT_FALSE(Visible(lf().characterControls));
  EXPECT_FALSE(Visible("BgSound"));
  EXPECT_EQ(ProgressionEvents(), std::vector<std::string>{"Fail Ramp6"});
  EXPECT_EQ(Physics::gravity, (Vector3{0, -9.81f, 0}));
  EXPECT_EQ(Prefs::GetInt("SelectedRamp"), 6) << "a retry replays the same ramp";
}

// `ChangeVehicle` sends the same `LF:ChangeRamp` event as `ChangeRamp` and differs only in its
// scene, so the event alone cannot tell the two apart.
TEST_F(NewLfManagerTest, EveryButtonOfThePageSendsItsEventAndLeadsOn) {
  const struct {
    const char* button;
    const char* event;
    const char* scene;
  } rows[] = {
      {"Play", "LF:Play", "GamePlay"},
      {"ChangeVehicle", "LF:ChangeRamp", "GamePlay"},
      {"ChangeRamp", "LF:ChangeRamp", "SelectRamp"},
      {"Back", "LF:Back", "CharSelection"},
      {"FreeCash", "LF:FreeCash", kScene},
      {"DoubleCash", "LF:DoubleCash", kScene},
      {"Share", "LF:ShareLF", kScene},
  };
  for (const auto& row : rows) {
    TearDown();
    SetUp();
    // Five ramps are unlocked but 4 is selected, so a button that jumped to the newest ramp would
    // be caught.
    Fail(4, 5);
    AnalyticsEvents::Clear();
    Press(row.button);
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{row.event}) << row.button;
    EXPECT_EQ(SceneAfterFrame(), row.scene) << row.button;
    EXPECT_EQ(Prefs::GetInt("SelectedRamp"), 4) << row.button;
  }
}

TEST_F(NewLfManagerTest, TheShareButtonOffersTheGameLikeTheCompletePage) {
  Fail(1, 1);
  Press("Share");
  EXPECT_TRUE(Log::Contains("Share intent text/plain: subject \"Jexaro\"", logMark));
}

TEST_F(NewLfManagerTest, TheDoubleCashRewardIsPaidFromTheCompleteTable) {
  // One unlocked ramp gives the index 1 - 2 = -1. The expected line is registered before the loop,
  // ahead of the log check in `TearDown`.
  ExpectLogged("completeCash has no entry -1");  // one ramp unlocked: nothing to pay
  const struct {
    int unlocked;
    // With 9 unlocked the entry is number 7, which is 550, and the reward pays 1100.
    int paid;  // twice the table's entry for two ramps fewer
  } cases[] = {{1, 0}, {2, 400}, {9, 1100}};
  for (const auto& c : cases) {
    Fail(1, c.unlocked);
    // Read after `Fail`, so the 500 for the failure itself stays out of the difference.
    int before = Cash();
    NewLcManager::inst->DoubleReward();  // what the video's reward calls when it was watched
    EXPECT_EQ(Cash() - before, c.paid) << c.unlocked;
    // The first call uses up the offer. The next `Fail` opens the page anew and makes it payable
    // again, which is why the cases can share one scene.
    NewLcManager::inst->DoubleReward();  // the same video reported twice
    EXPECT_EQ(Cash() - before, c.paid) << c.unlocked << ": once per opening of the page";
  }
}

TEST_F(NewLfManagerTest, TheBalanceLabelFollowsTheStoreEveryFrame) {
  // The store starts empty, so the label's 500 is exactly the payment for this failure.
  Fail(1, 1);
  Engine::Get().Step(1);
  EXPECT_EQ(lf().totalCash->text, "500");
}

TEST_F(NewLfManagerTest, ToolsReachThePageByName) {
  // No ramp is chosen here, so the page has to open and pay on empty prefs as well.
  ASSERT_TRUE(Registry::Call("NewLfManager.ShowLF", {}).ok);
  EXPECT_EQ(Cash(), 500);
  EXPECT_TRUE(Registry::Get("NewLfManager.lfObj").value["active"].AsBool());
  ASSERT_TRUE(Registry::Call("NewLfManager.ButtonActions", {Value("Back")}).ok);
  EXPECT_EQ(SceneAfterFrame(), "CharSelection");
}

}  // namespace
}  // namespace results_test
