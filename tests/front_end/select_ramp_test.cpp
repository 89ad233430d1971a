// The ramp page and the vehicle-class page.
#include <string>

#include "front_end/select_ramp.h"
#include "front_end_fixture.h"
#include "platform/ui/text.h"
#include "scenes/select_ramp_scene.h"
#include "services/ads/reward_screens.h"

namespace front_end_test {
namespace {

// The tests open the ramp page with a chosen number of unlocked ramps, turn it and check what it
// stores for the run: ramp, class and whether it is a play-once level. The normal path goes from
// Select through the class page to GamePlay, while a locked ramp stops at a popup and starts only
// through the video reward. Turning takes a short time, so the tests advance the engine before
// they read the page.
class SelectRampTest : public FrontEndFixture {
 protected:
  static SelectRamp& Page() { return *SelectRamp::inst; }
  static void OpenPage(int unlocked) {
    Prefs::SetInt("TotalRampsUnlocked", unlocked);
    Open("RampScreen", BuildSelectRampScene);
  }
  // Returns the number of the one preview shown, counted from 1, 0 if none shows and -1 if several
  // do. Once at -1 it stays there, because -1 also counts as true when a third preview is found.
  static int ShownPreview() {
    int shown = 0;
    for (std::size_t r = 0; r < Page().allLevelsImages.size(); ++r)
      if (Page().allLevelsImages[r]->activeSelf()) shown = shown ? -1 : static_cast<int>(r) + 1;
    return shown;
  }
};

TEST_F(SelectRampTest, TheFirstRampOpensWithPrevHiddenAndPrevStaysThere) {
  OpenPage(1);
  EXPECT_EQ(Page().currentRampCount, 1);
  EXPECT_EQ(ShownPreview(), 1);
  EXPECT_FALSE(Page().prevBtn->activeSelf());
  EXPECT_TRUE(Page().nextBtn->activeSelf());
  EXPECT_EQ(Prefs::GetInt("isPlayingTempLevel", -1), 0);
  // Prev is hidden on the first ramp, so the action is called directly to show that the page
  // itself refuses to go below 1.
  Page().ButtonActions("Prev");
  Engine::Get().Advance(0.3);
  EXPECT_EQ(Page().currentRampCount, 1);
  EXPECT_EQ(ShownPreview(), 1);
  // One caption shows after the turn.
  int captions = 0;
  // Adding the flags counts the captions shown, so both none and two would fail.
  for (auto& t : Page().randomtexts) captions += t->activeSelf();
  EXPECT_EQ(captions, 1);
}

TEST_F(SelectRampTest, AllRampsUnlockedOpensOnTheLastWithNextHidden) {
  OpenPage(18);
  EXPECT_EQ(Page().currentRampCount, 18);
  EXPECT_EQ(ShownPreview(), 18);
  EXPECT_FALSE(Page().nextBtn->activeSelf());
  EXPECT_TRUE(Page().prevBtn->activeSelf());
}

TEST_F(SelectRampTest, ABrokenUnlockCountStillOpensOnARampThatExists) {
  // Counts outside 1 to 18 are brought to the nearest end: 0 opens ramp 1 and 40 opens ramp 18.
  OpenPage(0);
  EXPECT_EQ(Page().currentRampCount, 1);
  OpenPage(40);
  EXPECT_EQ(Page().currentRampCount, 18);
}

TEST_F(SelectRampTest, ALockedRampOffersThePlayOnceVideoAndCannotBeSelected) {
  OpenPage(5);
  EXPECT_FALSE(Visible("LockImg"));
  Press("Next");
  Engine::Get().Advance(0.15);
  EXPECT_EQ(Page().currentRampCount, 6);
  EXPECT_EQ(ShownPreview(), 6);
  EXPECT_TRUE(Visible("LockImg"));
  EXPECT_TRUE(Visible("TempLevel"));
  Press("Select");
  EXPECT_TRUE(Visible("RampPage"));
  EXPECT_FALSE(Visible("ClassPage"));
  // The refused Select must not store ramp 6.
  EXPECT_EQ(Prefs::GetInt("SelectedRamp"), 1);
}

TEST_F(SelectRampTest, PlayingALockedRampSaysWhyAndOffersThePlayOnceVideo) {
  OpenPage(5);
  Press("Next");
  Engine::Get().Advance(0.15);
  ASSERT_EQ(Page().currentRampCount, 6);
  Press("Select");
  ASSERT_TRUE(Visible("LockedPopup"));
  EXPECT_EQ(Page().lockedText->text, "Clear ramp 5 to unlock ramp 6,\nor play it once for a video.");
  // No services layer in this scene: the video button says that no video is ready.
  Press("TempLevel");
  EXPECT_FALSE(Visible("LockedPopup"));
  EXPECT_EQ(Toast::Since(0), std::vector<std::string>{"No video is ready"});
  // With the services online, the same button asks for the play-once video.
  PluginManager* plugin = AddServices();
  // The first video press closed the popup, so it has to be opened again before its button can be
  // used.
  Press("Select");
  Press("TempLevel");
  EXPECT_EQ(plugin->RewardPlacement, RewardType_Velmora::TempLevel);
  Press("Select");
  Press("LockedOk");
  EXPECT_FALSE(Visible("LockedPopup"));
  EXPECT_TRUE(Visible("RampPage"));
}

TEST_F(SelectRampTest, TheTemporaryLevelRewardStartsTheRunWithoutTheClassPage) {
  OpenPage(5);
  // Four steps from ramp 5 lead to ramp 9. They follow each other with no time between, so a turn
  // still under way must not swallow the next step.
  for (int k = 0; k < 4; ++k) Page().ButtonActions("Next");
  Engine::Get().Advance(0.15);
  ASSERT_EQ(Page().currentRampCount, 9);
  // The reward of a watched play-once video reaches the page.
  ASSERT_TRUE(RewardScreens::Pay(RewardType_Velmora::TempLevel));
  EXPECT_EQ(Prefs::GetInt("SelectedRamp"), 9);
  EXPECT_EQ(Prefs::GetInt("isPlayingTempLevel"), 1);
  // With the class page skipped nobody picks a class, so the reward has to store class 1 itself.
  EXPECT_EQ(Prefs::GetInt("VehicleClassSelected"), 1);
  EXPECT_TRUE(Visible("Loading"));
  EXPECT_FALSE(Visible("ClassPage"));
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"SelectRamp:TempLevel"});
  EXPECT_EQ(SceneAfterFrames(6), "GamePlay");
}

TEST_F(SelectRampTest, AClassButtonStoresTheClassAndItsStartAndLoadsTheRun) {
  OpenPage(3);
  Press("Select");
  EXPECT_EQ(Prefs::GetInt("SelectedRamp"), 3);
  EXPECT_TRUE(Visible("ClassPage"));
  EXPECT_FALSE(Visible("RampPage"));
  // Back depends on the page shown: from the classes it returns to the ramps, from the ramps it
  // leaves for the characters.
  Press("Back");
  EXPECT_TRUE(Visible("RampPage"));
  Press("Select");
  Press("Class3");
  EXPECT_EQ(Prefs::GetInt("VehicleClassSelected"), 3);
  // The start position follows the class, so both keys must hold 3 before the run loads.
  EXPECT_EQ(Prefs::GetInt("CharToInstPos"), 3);
  EXPECT_TRUE(Visible("Loading"));
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"VehicleClass:Class3"});
  EXPECT_EQ(SceneAfterFrames(6), "GamePlay");
}

TEST_F(SelectRampTest, BackReturnsToTheCharacters) {
  OpenPage(1);
  Press("Back");
  EXPECT_EQ(SceneAfterFrames(), "CharSelection");
}

}  // namespace
}  // namespace front_end_test
