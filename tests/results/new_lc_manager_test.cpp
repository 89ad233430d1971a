/*
 * Follows a cleared ramp from the popup to the final page and on to the next scene. ShowLC unlocks
 * the next ramp if one is due and shows the amount; declining leads to the final page, which pays
 * it, while the video's reward pays a fixed sum and opens the same page. The page's buttons and
 * prompts then send events, choose the ramp and ask for a scene. Selected ramp, unlocked ramps and
 * balance live in the store, so tests set them before ShowLC and read them back afterwards. Loops
 * restart the fixture where one case would leave the scene or the store changed for the next.
 */
#include "results/new_lc_manager.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <utility>

#include "platform/core/registry.h"
#include "results_fixture.h"
#include "run/run_stats.h"

namespace results_test {
namespace {

class NewLcManagerTest : public ResultsFixture {
 protected:
  NewLcManager& lc() { return *NewLcManager::inst; }
  // A run on `ramp` with `unlocked` ramps reaches the goal.
  void Clear(int ramp, int unlocked) {
    // Both keys must be stored before ShowLC, which needs them to decide the unlock and the
    // amount.
    Prefs::SetInt("SelectedRamp", ramp);
    Prefs::SetInt("TotalRampsUnlocked", unlocked);
    lc().ShowLC();
  }
  void ClearAndDecline(int ramp, int unlocked) {
    Clear(ramp, unlocked);
    Press("levelClearNoThanks");
  }
};

// Entry i holds 200 + 50 * i for i from 0 to 18: entry 3 is 350 and the last is 200 + 900 = 1100.
TEST_F(NewLcManagerTest, TheTablePaysTwoHundredAndFiftyMorePerRamp) {
  const std::vector<int> expected = {200, 250, 300, 350, 400, 450, 500, 550, 600, 650,
                                     700, 750, 800, 850, 900, 950, 1000, 1050, 1100};
  EXPECT_EQ(lc().completeCash, expected);
}

// The table counts from 0, and the entry paid is the newest ramp's number less one, taken after
// the popup's unlock. Ramp 5 with 5 unlocked makes 6 and pays entry 5, which is 450; ramp 2 with 7
// unlocked stays at 7 and pays entry 6, which is 500.
TEST_F(NewLcManagerTest, OnlyTheNewestRampUnlocksAndThePageAfterItPays) {
  const struct {
    int ramp, unlocked;
    int unlockedOnPopup, paid, unlockedAfterPage;
  } cases[] = {
      {1, 1, 2, 250, 2},      // the first ramp pays the entry after its own
      {5, 5, 6, 450, 6},
      {2, 7, 7, 500, 7},      // an older ramp unlocks nothing and pays the newest ramp's entry
      {18, 18, 18, 1100, 18}, // the last ramp pays the 19th entry; 19 is never stored
  };
  for (const auto& c : cases) {
    Prefs::SetInt("VudozUdopAvailCash", 100);
    Clear(c.ramp, c.unlocked);
    EXPECT_EQ(Prefs::GetInt("TotalRampsUnlocked"), c.unlockedOnPopup) << c.ramp << "/" << c.unlocked;
    EXPECT_EQ(lc().levelClearCashText->text, std::to_string(c.paid));
    EXPECT_EQ(Cash(), 100) << "nothing is paid before a choice";
    lc().ShowFinalLc();
    EXPECT_EQ(Cash(), 100 + c.paid) << c.ramp << "/" << c.unlocked;
    EXPECT_EQ(lc().totalText->text, std::to_string(c.paid));
    EXPECT_EQ(Prefs::GetInt("TotalRampsUnlocked"), c.unlockedAfterPage) << c.ramp << "/" << c.unlocked;
  }
}

TEST_F(NewLcManagerTest, ClearingTheRampSwitchesFromTheRunToThePopup) {
  Prefs::SetInt("isPlayingTempLevel", 1);
  Clear(1, 1);
  EXPECT_TRUE(Visible(lc().levelClearObj));
  EXPECT_TRUE(Visible(lc().effetcsObj));
  EXPECT_TRUE(Visible(lc().completeSound));
  EXPECT_FALSE(Visible(lc().controlsCanvas));
  EXPECT_FALSE(Visible("BgSound"));
  EXPECT_FALSE(Visible(lc().lcObj));
  EXPECT_EQ(Prefs::GetInt("isPlayingTempLevel"), 0);
  EXPECT_EQ(lc().levelClearCashText->text, "250");

  ClearAndDecline(1, 1);
  EXPECT_FALSE(Visible(lc().levelClearObj));
  EXPECT_FALSE(Visible(lc().effetcsObj));
  EXPECT_TRUE(Visible(lc().lcObj));
}

TEST_F(NewLcManagerTest, TheFinalPageReportsTheRampAndRestoresGravity) {
  // The event names the ramp just cleared, 4, not ramp 5, which the clear unlocked.
  Clear(4, 4);
  lc().ShowFinalLc();
  EXPECT_EQ(ProgressionEvents(), std::vector<std::string>{"Complete Ramp4"});
  EXPECT_EQ(Physics::gravity, (Vector3{0, -9.81f, 0}));
}

// The page shows the completion reward as its skill and damage shares (three splits), and the
// figures add up to what was paid.
TEST_F(NewLcManagerTest, TheSkillAndDamageSharesAddUpToTheTotalPaid) {
  // Ramp 3 cleared with three unlocked pays entry 3: 350.
  const std::set<std::pair<std::string, std::string>> allowed = {{"105", "245"}, {"210", "140"}, {"140", "210"}};
  std::set<std::pair<std::string, std::string>> seen;
  // Thirty pages give each split room to turn up: 350 divides 30/70, 60/40 or 40/60. Comparing
  // whole sets fails on an unexpected split as well as on one that never appears.
  for (int i = 0; i < 30; ++i) {
    Clear(3, 3);
    int before = Cash();
    lc().ShowFinalLc();
    EXPECT_EQ(Cash() - before, 350);
    EXPECT_EQ(lc().totalText->text, "350");
    EXPECT_FALSE(Visible(lc().videoBonusRow));
    seen.insert({lc().skillText->text, lc().damageText->text});
  }
  EXPECT_EQ(seen, allowed);
}

TEST_F(NewLcManagerTest, TheLevelClearVideoPays1500WhateverTheTableHoldsAndThePageSaysSo) {
  for (int entry : {50, 1000, 1200}) {
    Prefs::SetInt("VudozUdopAvailCash", 0);
    Clear(6, 6);
    // Clearing 6 with 6 unlocked selects entry 6. It is overwritten after the popup has opened and
    // before the video pays, yet the payment stays at 1000 in shares plus a 500 bonus.
    lc().completeCash[6] = entry;
    lc().LevelClearDoubleCash();
    EXPECT_EQ(Cash(), 1500) << entry;
    EXPECT_EQ(std::stoi(lc().skillText->text) + std::stoi(lc().damageText->text), 1000) << entry;
    EXPECT_TRUE(Visible(lc().videoBonusRow));
    EXPECT_EQ(lc().videoBonusText->text, "500");
    EXPECT_EQ(lc().totalText->text, "1500");
    EXPECT_TRUE(Visible(lc().lcObj));
  }
  // The next ramp's page, declined, shows no video row.
  Clear(7, 7);
  Press("levelClearNoThanks");
  EXPECT_FALSE(Visible(lc().videoBonusRow));
}

TEST_F(NewLcManagerTest, ThePageShowsWhatTheRunPulledOff) {
  // The test hands the stats to nobody; the page has to find them. Airtime keeps one decimal,
  // while 82.3 m and 41.2 m/s are shown as 82 and 41.
  auto* stats = GameObject::Create("Vehicle")->AddComponent<RunStats>();
  stats->airtime = 3.4f;
  stats->longestJump = 82.3f;
  stats->topSpeed = 41.2f;
  stats->flips = 2;
  Clear(1, 1);
  Press("levelClearNoThanks");
  EXPECT_EQ(lc().runSummary->text, "AIRTIME 3.4 s   JUMP 82 m   TOP SPEED 41 m/s   FLIPS 2");
}

// These rewards use the number of unlocked ramps less two: 2 gives entry 0, which is 200, and 20
// gives entry 18, which is 1100. With 1 or 21 the index falls outside the table. DoubleReward pays
// the entry twice, LuckyReward once.
TEST_F(NewLcManagerTest, DoubleAndLuckyRewardsPayTheEntryBeforeTheNewestRamp) {
  const struct {
    int unlocked;
    int entry;  // 0: no entry for it
  } cases[] = {{1, 0}, {2, 200}, {19, 1050}, {20, 1100}, {21, 0}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    const bool paid = c.entry > 0;
    Prefs::SetInt("TotalRampsUnlocked", c.unlocked);
    Prefs::SetInt("VudozUdopAvailCash", 10);
    lc().lcObj->SetActive(true);  // the final page offers it
    lc().DoubleReward();
    const int entry = c.entry;
    EXPECT_EQ(Cash(), 10 + 2 * entry) << c.unlocked;
    lc().lcObj->SetActive(false);

    Prefs::SetInt("VudozUdopAvailCash", 10);
    Prefs::SetInt("SelectedRamp", 1);
    lc().doubleRewardObj->SetActive(true);
    lc().LuckyReward();
    EXPECT_EQ(Cash(), 10 + entry) << c.unlocked;
    EXPECT_EQ(Visible(lc().doubleRewardObj), !paid) << c.unlocked;
    EXPECT_EQ(Prefs::GetInt("SelectedRamp"), paid ? c.unlocked : 1) << c.unlocked;
    // Without an entry LuckyReward leaves balance, selected ramp, popup and scene as they were,
    // and the log is the one trace.
    if (!paid) {
      EXPECT_TRUE(Log::Contains("completeCash has no entry", logMark)) << c.unlocked;
      ExpectLogged("completeCash has no entry");
    }
    EXPECT_EQ(SceneAfterFrame(), paid ? "SelectRamp" : kScene) << c.unlocked << ": a lucky reward leaves for the ramp screen";
  }
}

TEST_F(NewLcManagerTest, AHugeTableEntrySaturatesTheBalance) {
  Prefs::SetInt("TotalRampsUnlocked", 3);
  Prefs::SetInt("VudozUdopAvailCash", 5);
  // Three unlocked ramps select entry 1. Twice the largest int plus 5 would overflow, so the sum
  // must stop at the largest int.
  lc().completeCash[1] = std::numeric_limits<int>::max();
  lc().lcObj->SetActive(true);
  lc().DoubleReward();
  EXPECT_EQ(Cash(), std::numeric_limits<int>::max());
}

TEST_F(NewLcManagerTest, LuckyRewardIsReportedAndLeavesWithTheNewestRamp) {
  ClearAndDecline(3, 3);
  lc().doubleRewardObj->SetActive(true);
  lc().LuckyReward();
  EXPECT_EQ(DesignEvents().back(), "LC:LuckyDoubleRewaed");
  EXPECT_EQ(Prefs::GetInt("SelectedRamp"), 4);
  EXPECT_EQ(SceneAfterFrame(), "SelectRamp");
}

// Clearing 4 unlocks 5. Of these buttons Play alone moves the selection on to 5; ChangeRamp opens
// the same screen but keeps 4.
TEST_F(NewLcManagerTest, EveryButtonOfThePageSendsItsEventAndLeadsOn) {
  const struct {
    const char* button;
    const char* event;  // "" for none
    const char* scene;  // scene after the press, kScene when the page stays
    int selectedRampAfter;
  } rows[] = {
      {"FreeCash", "LC:FreeCash", kScene, 4},
      {"DoubleCash", "LC:DoubleCash", kScene, 4},
      {"Share", "LC:ShareLC", kScene, 4},
      {"Rate", "", kScene, 4},
      {"Play", "LC:Play", "SelectRamp", 5},
      {"ChangeRamp", "LC:ChangeRamp", "SelectRamp", 4},
      {"Back", "LC:Back", "CharSelection", 4},
  };
  for (const auto& row : rows) {
    TearDown();
    SetUp();
    ClearAndDecline(4, 4);
    // Clearing and declining send events of their own, so the list is emptied before the press
    // under test.
    AnalyticsEvents::Clear();
    Press(row.button);
    std::vector<std::string> expected;
    if (*row.event) expected.push_back(row.event);
    EXPECT_EQ(DesignEvents(), expected) << row.button;
    EXPECT_EQ(Prefs::GetInt("SelectedRamp"), row.selectedRampAfter) << row.button;
    EXPECT_EQ(SceneAfterFrame(), row.scene) << row.button;
  }
}

TEST_F(NewLcManagerTest, ThePopupsButtonsSendTheirEvents) {
  Clear(4, 4);
  AnalyticsEvents::Clear();
  Press("levelClearDoubleCash");
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"LC:LevelClearTripleCash"});
  EXPECT_TRUE(Visible(lc().levelClearObj)) << "the popup waits for the video's reward";

  Press("levelClearNoThanks");
  EXPECT_EQ(DesignEvents().back(), "LC:LevelClearNoThanks");

  lc().doubleRewardObj->SetActive(true);
  AnalyticsEvents::Clear();
  Press("LuckyDoubleRewaed");
  EXPECT_TRUE(DesignEvents().empty()) << "the lucky reward's callback reports it";
  // Refusing the reward still moves on: the newly unlocked ramp 5 is selected and the ramp screen
  // opens.
  Press("LuckyDoubleRewaedClose");
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"LC:LuckyDoubleRewaedClose"});
  EXPECT_FALSE(Visible(lc().doubleRewardObj));
  EXPECT_EQ(Prefs::GetInt("SelectedRamp"), 5);
  EXPECT_EQ(SceneAfterFrame(), "SelectRamp");
}

TEST_F(NewLcManagerTest, TheGiftOnThePageOpensTheLuckyReward) {
  ClearAndDecline(4, 4);
  EXPECT_FALSE(Visible(lc().doubleRewardObj));
  Press("LuckyGift");
  EXPECT_TRUE(Visible(lc().doubleRewardObj));
}

// The prompt depends on the ramp just cleared and on RateGiven being 0. When it opens, Play does
// not leave the page; the answer to the prompt does.
TEST_F(NewLcManagerTest, PlayAsksForARatingAfterTheSecondAndFifthRamp) {
  const struct {
    int ramp;
    int rateGiven;
    bool prompt;
  } cases[] = {{2, 0, true}, {5, 0, true}, {2, 1, false}, {5, 1, false}, {1, 0, false}, {3, 0, false}, {6, 0, false}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    Prefs::SetInt("RateGiven", c.rateGiven);
    ClearAndDecline(c.ramp, c.ramp);
    Press("Play");
    EXPECT_EQ(Visible(lc().rateUsObj), c.prompt) << c.ramp << "/" << c.rateGiven;
    EXPECT_EQ(SceneAfterFrame(), c.prompt ? kScene : "SelectRamp") << c.ramp << "/" << c.rateGiven;
  }
}

// Rating here marks the game rated for every prompt; declining leaves it as it was.
TEST_F(NewLcManagerTest, TheRatePromptLeadsOnEitherWayAndOnlyRatingMarksTheGameRated) {
  // Either answer finishes what Play held back: ramp 3, unlocked by clearing 2, is selected and
  // the ramp screen loads.
  for (auto [button, rated] : {std::pair{"RateGame", 1}, std::pair{"RateNoThanks", 0}}) {
    TearDown();
    SetUp();
    ClearAndDecline(2, 2);
    Press("Play");
    AnalyticsEvents::Clear();
    Press(button);
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{std::string("LC:") + button});
    EXPECT_FALSE(Visible(lc().rateUsObj));
    EXPECT_EQ(Prefs::GetInt("RateGiven"), rated) << button;
    EXPECT_EQ(Prefs::GetInt("SelectedRamp"), 3);
    EXPECT_EQ(SceneAfterFrame(), "SelectRamp") << button;
  }
}

TEST_F(NewLcManagerTest, TheFirstRampOffersTheSharePrompt) {
  ClearAndDecline(1, 1);
  EXPECT_TRUE(Visible(lc().SharePopUp));
  EXPECT_TRUE(Visible(lc().lcObj)) << "the prompt lies over the final page";
  AnalyticsEvents::Clear();
  Press("CloseSharePopUp");
  EXPECT_FALSE(Visible(lc().SharePopUp));
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"LC:CloseSharePopUp"});

  // Closing the prompt does not use it up: clearing ramp 1 with one ramp unlocked offers it again.
  ClearAndDecline(1, 1);
  AnalyticsEvents::Clear();
  Press("FShare");
  EXPECT_FALSE(Visible(lc().SharePopUp));
  EXPECT_TRUE(DesignEvents().empty());
  EXPECT_TRUE(Log::Contains("to com.facebook.katana", logMark));
}

TEST_F(NewLcManagerTest, TheFirstClearOfTheSecondRampGivesTheSecondCharacter) {
  ClearAndDecline(2, 2);
  EXPECT_TRUE(Visible(lc().UnlockCharPopUp));
  EXPECT_TRUE(Visible(lc().lcObj)) << "the gift lies over the final page";
  EXPECT_FALSE(Visible(lc().SharePopUp));
  // The gift is read from the store after the popup has closed: character 2 is then both unlocked
  // and selected.
  Press("UnlockCharPopUpClose");
  EXPECT_FALSE(Visible(lc().UnlockCharPopUp));
  EXPECT_EQ(Prefs::GetInt("CharUnlocked2"), 1);
  EXPECT_EQ(Prefs::GetInt("SelectedChar"), 2);
}

// Each row breaks a condition of the offer: the character is already given, another ramp was
// cleared, or ramp 2 was cleared when later ramps were already open.
TEST_F(NewLcManagerTest, TheGiftIsOfferedOnlyOnceAndOnlyAfterTheSecondRamp) {
  const struct {
    int ramp, unlocked, charGiven;
  } cases[] = {{2, 2, 1}, {3, 3, 0}, {2, 5, 0}, {1, 1, 0}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    Prefs::SetInt("CharUnlocked2", c.charGiven);
    ClearAndDecline(c.ramp, c.unlocked);
    EXPECT_FALSE(Visible(lc().UnlockCharPopUp)) << c.ramp << "/" << c.unlocked << "/" << c.charGiven;
  }
}

TEST_F(NewLcManagerTest, TheBalanceLabelFollowsTheStoreEveryFrame) {
  // The balance is written straight to the store without telling the page; one frame has to be
  // enough for the label to show it.
  Prefs::SetInt("VudozUdopAvailCash", 4321);
  Engine::Get().Step(1);
  EXPECT_EQ(lc().totalCash->text, "4321");
}

TEST_F(NewLcManagerTest, ToolsReachTheScreenByName) {
  Prefs::SetInt("SelectedRamp", 1);
  Prefs::SetInt("TotalRampsUnlocked", 1);
  // Calls by name act on the live page, so ShowLC unlocks ramp 2 as a direct call would. A scene
  // object read this way comes as a record whose "active" entry tells whether it is switched on.
  ASSERT_TRUE(Registry::Call("NewLcManager.ShowLC", {}).ok);
  EXPECT_EQ(Prefs::GetInt("TotalRampsUnlocked"), 2);
  EXPECT_TRUE(Registry::Get("NewLcManager.levelClearObj").value["active"].AsBool());
  EXPECT_EQ(Registry::Get("NewLcManager.subject").value.AsString(), "Jexaro");
  EXPECT_EQ(Registry::Get("NewLcManager.completeCash").value.AsList().size(), 19u);
  ASSERT_TRUE(Registry::Call("NewLcManager.ButtonActions", {Value("levelClearNoThanks")}).ok);
  EXPECT_TRUE(Registry::Get("NewLcManager.lcObj").value["active"].AsBool());
  EXPECT_FALSE(Registry::Get("NewLcManager.inst").value.IsNull());
}

}  // namespace
}  // namespace results_test
