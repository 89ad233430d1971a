/*
 * Checks the skip offers from opening to outcome: a watched video marks the level and moves the
 * run to the newest ramp, while closing the offer fails the run. Show opens an offer, its button
 * only asks for the video, and RewardScreens::Pay completes the skip. The isSkippedLevel flag
 * written then is what later catches read to stop offering that level.
 */
#include "checkpoints/skip_level_manager.h"

#include <gtest/gtest.h>

#include "checkpoint_fixture.h"
#include "services/ads/reward_screens.h"

namespace checkpoints_test {
namespace {

using SkipLevelManagerTest = CheckpointFixture;

// The new ramp is the unlocked count plus one, capped at 18, whatever ramp was being played: 9
// unlocked gives 10 even with ramp 1 selected, and 18 stays 18.
TEST_F(SkipLevelManagerTest, AWatchedSkipMarksTheLevelAndStartsTheNewestRampWithinTheEighteen) {
  const struct {
    int level;
    RewardType_Velmora video;
    int selected, unlocked, expected;
  } rows[] = {
      {2, RewardType_Velmora::skipLevel2, 2, 2, 3},
      {4, RewardType_Velmora::skipLevel4, 1, 9, 10},  // replaying an old ramp still unlocks a new one
      {6, RewardType_Velmora::skipLevel6, 18, 18, 18},
  };
  for (const auto& row : rows) {
    TearDown();
    SetUp();
    LoadCheckpoint("SaveMe", {{"SelectedRamp", row.selected}, {"TotalRampsUnlocked", row.unlocked}});
    std::string flag = "isSkippedLevel" + std::to_string(row.level);
    EXPECT_EQ(Prefs::GetInt(flag, -1), 0) << "set up when absent";
    skip->Show(row.level);
    EXPECT_TRUE(OfferShown(row.level));
    Press("SkipLevel" + std::to_string(row.level) + "Btn");
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"SkipLevel:ShownSkipLevel" + std::to_string(row.level),
                                                        "SkipLevel:ClikedSkipLevel" + std::to_string(row.level)}));
    EXPECT_EQ(Prefs::GetInt(flag), 0) << "nothing before the video is watched";
    ASSERT_TRUE(RewardScreens::Pay(row.video));
    EXPECT_EQ(Prefs::GetInt(flag), 1);
    EXPECT_EQ(Prefs::GetInt("TotalRampsUnlocked"), row.expected);
    EXPECT_EQ(Prefs::GetInt("SelectedRamp"), row.expected);
    EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 0) << "a skip pays nothing";
    Engine::Get().Step(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "GamePlay") << "level " << row.level;
  }
}

TEST_F(SkipLevelManagerTest, ClosingAnOfferFailsTheRunThroughTheLevelFailedPage) {
  // One Freeze of this member counts both levels: level 4 goes from 7 to its eighth catch and
  // opens the offer, level 2 goes from 3 to 4 and opens the popup.
  LoadCheckpoint("SaveMe", {{"countForFailLevel4", 7}, {"countForFailLevel2", 3}, {"VudozUdopAvailCash", 100}});
  cp->Freeze();
  ASSERT_TRUE(OfferShown(4));
  ASSERT_TRUE(PopupShown()) << "the other pass opened the popup at the same time";
  Press("CloseSkipBtn");
  EXPECT_EQ(Prefs::GetInt("IsFailed"), 1);
  EXPECT_FALSE(OfferShown(2));
  EXPECT_FALSE(OfferShown(4));
  EXPECT_FALSE(OfferShown(6));
  EXPECT_FALSE(PopupShown()) << "nothing can continue the run under the failed page";
  EXPECT_TRUE(LevelFailedShown());
  // The failed page adds 500 to the 100 stored at the start.
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 600);
  std::vector<std::string> events = DesignEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "SkipLevel:ClosedSkipLevel");
}

TEST_F(SkipLevelManagerTest, AfterASkipTheLevelsCatchesNeverOfferItAgain) {
  // From 6, the second catch would bring the offer if the skip were not respected; ten catches run
  // past a whole round of eight.
  LoadCheckpoint("SaveMe2", {{"countForFailLevel4", 6}});
  skip->SkipLevel4Success();
  for (int n = 0; n < 10; ++n) {
    cp->Freeze();
    EXPECT_FALSE(OfferShown(4));
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(Prefs::GetInt("countForFailLevel4"), 0);
  }
  EXPECT_EQ(Prefs::GetInt("isSkippedLevel4"), 1);
}

}  // namespace
}  // namespace checkpoints_test
