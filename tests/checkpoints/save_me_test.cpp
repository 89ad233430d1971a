/*
 * Takes one checkpoint at a time through the catch, the popup or skip offer, and the ways out: a
 * watched video, declining, or skipping the level. After LoadCheckpoint a test either drops the
 * car with DropIn, which exercises the trigger and the delay before the hold, or calls Freeze
 * directly to count a catch without a fall. SaveBtn only asks for the video, and
 * RewardScreens::Pay then delivers the reward. The steps share state through preferences:
 * saveplayer, the countForFailLevel counters and the isSkippedLevel flags.
 */
#include "checkpoints/save_me.h"

#include <gtest/gtest.h>

#include "checkpoint_fixture.h"
#include "services/ads/reward_screens.h"

namespace checkpoints_test {
namespace {

using SaveMeTest = CheckpointFixture;

TEST_F(SaveMeTest, AFallIsCaughtATenthOfASecondLaterOnceForAllTheVehiclesColliders) {
  LoadCheckpoint("SaveMe1");
  EXPECT_EQ(SaveMe1::inst.get(), cp);
  // The fallback of -1 tells a stored 0 from a missing key, so this proves that loading the
  // checkpoint wrote the value.
  EXPECT_EQ(Prefs::GetInt("saveplayer", -1), 0);
  EXPECT_TRUE(ControlsShown());
  DropIn();
  EXPECT_EQ(cp->player.get(), car);
  // DropIn returns as soon as saveplayer reads 1, which happens on entry, so the delay before the
  // hold can still be observed here.
  EXPECT_FALSE(Frozen()) << "the vehicle hangs only after a tenth of a second";
  Seconds(0.1);
  EXPECT_TRUE(Frozen());
  EXPECT_FALSE(ControlsShown());
  EXPECT_TRUE(PopupShown());
  EXPECT_EQ(Prefs::GetInt("countForFailLevel4"), 1) << "body and cabin are one catch";
  float y = car->transform.position().y;
  Seconds(1);
  EXPECT_NEAR(car->transform.position().y, y, 0.01f) << "it hangs where it was caught";
  EXPECT_TRUE(sent.empty());
}

// A car held still for three seconds with a stunt under way could pass for one that has landed.
// The catch has to clear startedstunts, and the wait gives a wrongly opened stunt page time to
// appear.
TEST_F(SaveMeTest, AVehicleCaughtAfterTheKickerIsNotAStuntLandedAtRest) {
  LoadCheckpoint("SaveMe");
  car->GetComponent<Kerrow_EnterExitCar>()->isPlayerIn = true;
  EnterStartStunts::startedstunts = true;
  DropIn();
  Seconds(3);
  EXPECT_TRUE(Frozen());
  EXPECT_FALSE(ClassicPageShown());
  EXPECT_FALSE(EnterStartStunts::startedstunts);
  EXPECT_TRUE(PopupShown());
}

// Seventeen catches cover two full rounds and the start of a third: offers come at 8 and 16, and
// catch 17 shows the popup again with the counter at 1.
TEST_F(SaveMeTest, CatchesOneToSevenShowThePopupTheEighthTheSkipOfferAndTheCountStartsAgain) {
  LoadCheckpoint("SaveMe1");
  for (int n = 1; n <= 17; ++n) {
    cp->Freeze();
    bool offer = n % 8 == 0;
    EXPECT_EQ(PopupShown(), !offer) << "catch " << n;
    EXPECT_EQ(OfferShown(4), offer) << "catch " << n;
    EXPECT_EQ(Prefs::GetInt("countForFailLevel4"), n % 8) << "catch " << n;
    // Both are hidden by hand because a popup or offer left open from this catch would spoil the
    // check of the next one.
    cp->savemeObj->SetActive(false);
    skip->videoToSkipLevel4->SetActive(false);
  }
  EXPECT_FALSE(OfferShown(2));
  EXPECT_FALSE(OfferShown(6));
}

// A row gives the stored counters, the expected popup and offers after one Freeze, and the
// counters left behind. In the first row level 4 goes from 7 to its eighth catch, so it is offered
// and reset to 0, while level 2 goes from 2 to 3 and asks for the popup. A counter that the member
// does not use must keep its value, as level 6 does at 7 for SaveMe5.
TEST_F(SaveMeTest, EachPassOfTheFamilyTableCountsItsLevelsInOrder) {
  const struct {
    const char* member;
    std::map<std::string, int> before;
    bool popup;
    std::vector<int> offers;
    std::map<std::string, int> after;
  } rows[] = {
      // Two passes: the popup of one and the offer of the other open together.
      {"SaveMe", {{"countForFailLevel4", 7}, {"countForFailLevel2", 2}}, true, {4}, {{"countForFailLevel4", 0}, {"countForFailLevel2", 3}}},
      {"SaveMe", {{"countForFailLevel4", 7}, {"countForFailLevel2", 7}}, false, {4, 2}, {{"countForFailLevel4", 0}, {"countForFailLevel2", 0}}},
      {"Save9", {{"countForFailLevel4", 3}, {"countForFailLevel2", 7}}, true, {2}, {{"countForFailLevel4", 4}, {"countForFailLevel2", 0}}},
      {"Save9", {{"countForFailLevel4", 0}, {"countForFailLevel2", 0}}, true, {}, {{"countForFailLevel4", 1}, {"countForFailLevel2", 1}}},
      {"SaveMe4", {{"countForFailLevel6", 7}}, false, {6}, {{"countForFailLevel6", 0}}},
      {"SaveMe8", {{"countForFailLevel6", 2}}, true, {}, {{"countForFailLevel6", 3}}},
      {"SaveMe5", {{"countForFailLevel2", 7}, {"countForFailLevel6", 7}}, false, {2}, {{"countForFailLevel2", 0}, {"countForFailLevel6", 7}}},
      {"SaveMe3", {{"countForFailLevel4", 7}, {"countForFailLevel2", 7}}, false, {4}, {{"countForFailLevel4", 0}, {"countForFailLevel2", 7}}},
      // A skipped level shows the popup on every catch and its counter stays 0.
      {"SaveMe2", {{"isSkippedLevel4", 1}, {"countForFailLevel4", 7}}, true, {}, {{"countForFailLevel4", 0}}},
      {"SaveMe", {{"isSkippedLevel2", 1}, {"countForFailLevel2", 5}, {"countForFailLevel4", 7}}, true, {4},
       {{"countForFailLevel2", 0}, {"countForFailLevel4", 0}}},
      // A count past eight (a damaged or edited store) is the eighth catch, not a dead end.
      {"SaveMe1", {{"countForFailLevel4", 12}}, false, {4}, {{"countForFailLevel4", 0}}},
  };
  for (const auto& row : rows) {
    // The test framework has already run SetUp once, so a round tears down before setting up, and
    // the last scene is left to the framework's own TearDown.
    TearDown();
    SetUp();
    LoadCheckpoint(row.member, row.before);
    cp->Freeze();
    EXPECT_EQ(PopupShown(), row.popup) << row.member;
    for (int level : {2, 4, 6}) {
      bool expected = std::find(row.offers.begin(), row.offers.end(), level) != row.offers.end();
      EXPECT_EQ(OfferShown(level), expected) << row.member << " level " << level;
    }
    for (auto& [key, value] : row.after) EXPECT_EQ(Prefs::GetInt(key, -1), value) << row.member << " " << key;
  }
}

// Loading fills in absent keys but must not overwrite stored progress, so the 5 survives. For
// SaveMe1 the counter created is level 2's, although its catches count for level 4. HasKey is
// needed for the absent counters, because reading a missing key with the default could not be told
// from a stored 0.
TEST_F(SaveMeTest, StartSetsUpOnlyTheCountersItsRowNamesAndKeepsStoredOnes) {
  LoadCheckpoint("SaveMe4", {{"countForFailLevel6", 5}});
  EXPECT_EQ(Prefs::GetInt("countForFailLevel6"), 5);
  EXPECT_EQ(Prefs::GetInt("isSkippedLevel2", -1), 0);
  EXPECT_EQ(Prefs::GetInt("isSkippedLevel4", -1), 0);
  EXPECT_EQ(Prefs::GetInt("isSkippedLevel6", -1), 0);
  TearDown();
  SetUp();
  LoadCheckpoint("SaveMe1", {{"isSkippedLevel4", 1}});
  EXPECT_EQ(Prefs::GetInt("countForFailLevel2", -1), 0);
  EXPECT_FALSE(Prefs::HasKey("countForFailLevel4"));
  EXPECT_EQ(Prefs::GetInt("isSkippedLevel4"), 1) << "a skip is never reset";
  TearDown();
  SetUp();
  LoadCheckpoint("SaveMe");
  EXPECT_FALSE(Prefs::HasKey("countForFailLevel2"));
  EXPECT_FALSE(Prefs::HasKey("countForFailLevel4"));
}

TEST_F(SaveMeTest, TheWatchedVideoPutsTheVehicleBackAtTheRestorePointWithTheControls) {
  LoadCheckpoint("SaveMe1");
  DropIn();
  Seconds(0.2);
  Press("SaveBtn");
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"SaveMe:SavePlayerForLevel2"});
  EXPECT_TRUE(PopupShown()) << "nothing happens before the video is watched";
  EXPECT_TRUE(Frozen());
  // Paying the reward does all of the return at once: the popup closes, the hold ends, the
  // controls come back and the car takes the restore point's position and its 90 degree heading.
  ASSERT_TRUE(RewardScreens::Pay(RewardType_Velmora::saveme1));
  EXPECT_FALSE(PopupShown());
  EXPECT_FALSE(Frozen());
  EXPECT_TRUE(ControlsShown());
  Vector3 p = car->transform.position();
  EXPECT_NEAR((p - kSavePoint).magnitude(), 0, 0.01f);
  EXPECT_NEAR(car->transform.eulerAngles().y, 90, 0.1f);
  // The checkpoint catches again.
  Prefs::SetInt("saveplayer", 0);
  // DropIn waits for saveplayer to become 1, so it must be 0 beforehand; a value left from the
  // first catch would end the wait before the car had fallen.
  DropIn();
  Seconds(0.2);
  EXPECT_TRUE(Frozen());
  EXPECT_EQ(Prefs::GetInt("countForFailLevel4"), 2);
}

// Walks the family's own table, so a row added there is checked too: its video must find a
// receiver and close that member's popup.
TEST_F(SaveMeTest, EveryMemberReceivesItsOwnVideo) {
  for (const SaveMeRow& row : SaveMeFamily::Rows()) {
    TearDown();
    SetUp();
    LoadCheckpoint(row.member);
    cp->Freeze();
    ASSERT_TRUE(RewardScreens::Pay(row.video)) << row.member;
    EXPECT_FALSE(PopupShown()) << row.member;
  }
}

TEST_F(SaveMeTest, DecliningLetsTheVehicleFallOnAndLeavesTheControlsHidden) {
  LoadCheckpoint("SaveMe4");
  DropIn();
  Seconds(0.2);
  // The height is taken while the car still hangs, so the drop measured below comes only from
  // letting go.
  float y = car->transform.position().y;
  Press("CloseSaveBtn");
  EXPECT_FALSE(PopupShown());
  EXPECT_FALSE(Frozen());
  EXPECT_FALSE(ControlsShown());
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"SaveMe:CloseSavePlayerForLevel5"});
  Seconds(0.5);
  EXPECT_LT(car->transform.position().y, y - 0.5f);
}

// DropIn cannot be used for SaveMe5 here, because in the race it leaves saveplayer at 0; the
// captured calls are awaited instead. Their arguments are the restore point's coordinates. SaveMe1
// ignores the race flag, catches as usual and sends nothing.
TEST_F(SaveMeTest, InTheRaceTheRaceMembersOnlySendRespawnAndTheOthersStillCatch) {
  LoadCheckpoint("SaveMe5", {{"IsPlayingMultiPlayerMode", 1}});
  // Anything that enters is announced, tagged or not.
  GameObject* crate = Zone("Crate", {-40, 0.5f, 0}, {1, 1, 1}, "Untagged", false);
  crate->AddComponent<Rigidbody>()->mass = 10;
  Place({kZone.x, kZone.y + 6, kZone.z});
  ASSERT_TRUE(RunUntil([&] { return !sent.empty(); }, 3));
  Seconds(0.5);
  EXPECT_EQ(Prefs::GetInt("saveplayer"), 0);
  EXPECT_FALSE(Frozen());
  EXPECT_FALSE(PopupShown());
  EXPECT_TRUE(ControlsShown());
  EXPECT_EQ(Prefs::GetInt("countForFailLevel2", 0), 0);
  ASSERT_FALSE(sent.empty());
  for (const SentCall& call : sent) {
    EXPECT_EQ(call.root, "Car") << "the cabin's call goes through the vehicle's root";
    EXPECT_EQ(call.method, "Respawn");
    EXPECT_EQ(call.args, (std::vector<float>{30, 1, 0}));
  }
  // The car may have produced several calls already, so only growth beyond this count shows that
  // the crate was announced.
  std::size_t before = sent.size();
  crate->transform.SetPosition({kZone.x, kZone.y + 4, kZone.z});
  Engine::Get().NotifyTeleported(*crate);
  ASSERT_TRUE(RunUntil([&] { return sent.size() > before; }, 3));
  EXPECT_EQ(sent.back().root, "Crate");

  TearDown();
  SetUp();
  LoadCheckpoint("SaveMe1", {{"IsPlayingMultiPlayerMode", 1}});
  DropIn();
  Seconds(0.2);
  EXPECT_TRUE(Frozen());
  EXPECT_TRUE(PopupShown());
  EXPECT_TRUE(sent.empty());
}

TEST_F(SaveMeTest, AfterTheGoalTheRaceMembersIgnoreTheVehicleAndTheOthersStillCatch) {
  LoadCheckpoint("SaveMe", {{"IsCompleted", 1}});
  Place({kZone.x, kZone.y + 6, kZone.z});
  // There is no event to wait for when nothing should happen, so a fixed time is given for the
  // fall.
  Seconds(1.5);
  EXPECT_EQ(Prefs::GetInt("saveplayer"), 0);
  EXPECT_FALSE(Frozen());
  EXPECT_FALSE(PopupShown());
  TearDown();
  SetUp();
  LoadCheckpoint("SaveMe2", {{"IsCompleted", 1}});
  DropIn();
  Seconds(0.2);
  EXPECT_TRUE(Frozen());
}

TEST_F(SaveMeTest, TheFirstCheckpointsOwnSkipAsksForTheLevelTwoVideoOrSkipsOutright) {
  LoadCheckpoint("SaveMe1", {{"TotalRampsUnlocked", 5}, {"SelectedRamp", 2}});
  auto* first = SaveMe1::inst.get();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->videoToSkipLevel);
  cp->Freeze();
  Press("SkipLevelBtn");
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"SaveMe:SavePlayerForLevel2"});
  // Called directly, without a video. The unlocked count goes from 5 to 6 and the selected ramp
  // follows it to 6, not to 3 as the replayed ramp 2 would suggest.
  first->SkipLevel1();
  EXPECT_FALSE(Shown(first->videoToSkipLevel));
  EXPECT_EQ(Prefs::GetInt("isSkippedLevel2"), 1);
  EXPECT_EQ(Prefs::GetInt("TotalRampsUnlocked"), 6);
  EXPECT_EQ(Prefs::GetInt("SelectedRamp"), 6);
  Engine::Get().Step(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "GamePlay");
}

}  // namespace
}  // namespace checkpoints_test
