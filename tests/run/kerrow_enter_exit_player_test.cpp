/*
 * Checks the way from walking up to a parked vehicle to driving it and ending the run on a results
 * page. Turning the character towards a vehicle puts its name in PurchaseChecr::vname and opens
 * the lock panel, which offers either the drive button or the means to unlock. Starting the drive
 * hides the parked vehicle and spawns a copy with the character inside. Tests call Load first,
 * then place the character, mostly through FaceParked, and read the outcome from prefs, logs and
 * visible objects. Static state such as GameManager::replay and originalgo outlives a Load, which
 * the replayed run depends on.
 */
#include <algorithm>
#include <functional>
#include <set>
#include "front_end/purchase_confirm.h"
#include "platform/ui/text.h"
#include "run/kerrow_enter_exit_player.h"

#include "game_state/purchase_checr.h"
#include "platform/sdk/game_analytics/analytics_events.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/character/third_person_controller.h"
#include "platform/http/network_reachability.h"
#include "platform/core/input.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/char_init.h"
#include "run/gameplay_fixture.h"
#include "run/kerrow_enter_exit_car.h"
#include "platform/replay/replay_manager.h"
#include "platform/storage/data_folder.h"
#include "replay/show_replay.h"
#include "results/level_complete.h"
#include "results/new_lc_manager.h"
#include "results/new_lf_manager.h"
#include "support/game_process.h"

namespace {

class ProbeTest : public GameplayTest {
 protected:
  // Stands the character `gap` metres in front of parked vehicle `name`'s nose, facing it.
  static void FaceParked(const std::string& name, float gap = 1.0f) {
    GameObject* car = Obj("VehicleClass1/Parked " + name + "/" + name);
    // ASSERT_NE returns from this helper alone, so a missing vehicle is reported but the calling
    // test runs on.
    ASSERT_NE(car, nullptr);
    GameObject* ch = Obj("Characters/Char1");
    // One half length serves for every name, so with the default gap the character stands 2.1 +
    // 1.0 = 3.1 m from the car's origin, the figure that two tests below write out by hand.
    float halfLength = 2.1f;
    // Taking off the car's local y brings the character down from the car's origin to the height
    // of its parked holder.
    ch->transform.SetPosition(car->transform.position() + Vector3(0, -car->transform.localPosition.y, halfLength + gap));
    ch->transform.SetRotation(Quaternion::Euler(0, 180, 0));
    Engine::Get().NotifyTeleported(*ch);
    Engine::Get().Step(2);
  }
  static Kerrow_EnterExitPlayer* Player() { return Kerrow_EnterExitPlayer::inst.get(); }
};

TEST_F(ProbeTest, AHitOpensTheLockPanelForThatVehicleAndAMissClosesItInTheSameFrame) {
  Load();
  EXPECT_FALSE(Shown("Canvas/LockPanel"));
  FaceParked("C1");
  EXPECT_EQ(PurchaseChecr::vname, "C1");
  EXPECT_TRUE(Shown("Canvas/LockPanel"));
  EXPECT_TRUE(Shown("Canvas/LockPanel/DriveBtn")) << "C1 is always unlocked";
  EXPECT_FALSE(Shown("Canvas/LockPanel/LockGroup"));

  GameObject* ch = Obj("Characters/Char1");
  ch->transform.SetRotation(Quaternion::Euler(0, 0, 0));  // back to the vehicle
  Engine::Get().Step(1);
  EXPECT_EQ(PurchaseChecr::vname, "");
  EXPECT_FALSE(Shown("Canvas/LockPanel"));
}

TEST_F(ProbeTest, ALockedVehicleShowsItsPriceAndSellsOnlyForEnoughCash) {
  Load();
  // C2 costs 2500, so 2000 falls short by 500. Further down 3000 leaves 500 after the purchase, so
  // the two amounts of 500 in this test come from different sums.
  Prefs::SetInt("VudozUdopAvailCash", 2000);
  FaceParked("C2");  // C2 is the first vehicle to the right of C1
  ASSERT_EQ(PurchaseChecr::vname, "C2");
  EXPECT_TRUE(Shown("Canvas/LockPanel/LockGroup"));
  EXPECT_FALSE(Shown("Canvas/LockPanel/DriveBtn"));
  PurchaseChecr* panel = PurchaseChecr::obj.get();
  EXPECT_EQ(panel->priceText->text, "2500");
  EXPECT_EQ(panel->videoText->text, "0");
  EXPECT_EQ(panel->cashText->text, "2000");

  std::size_t events = AnalyticsEvents::Count();
  Obj("Canvas/LockPanel/LockGroup/BuyBtn")->GetComponent<Button>()->Press();
  EXPECT_EQ(Prefs::GetInt("C2"), 0) << "not enough cash";
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 2000);
  EXPECT_EQ(panel->messageText->text, "YOU NEED 500 MORE CASH");
  EXPECT_EQ(AnalyticsEvents::Count(), events);

  // With enough cash the panel asks first, naming the vehicle and what the purchase leaves.
  Prefs::SetInt("VudozUdopAvailCash", 3000);
  Obj("Canvas/LockPanel/LockGroup/BuyBtn")->GetComponent<Button>()->Press();
  EXPECT_EQ(Prefs::GetInt("C2"), 0);
  ASSERT_TRUE(PurchaseConfirm::inst && PurchaseConfirm::inst->isOpen());
  EXPECT_EQ(PurchaseConfirm::inst->titleText->text, "C2 HATCHBACK");
  EXPECT_EQ(PurchaseConfirm::inst->balanceText->text, "CASH AFTER 500");
  // Pressing buy with enough cash only opens the question; the vehicle is marked as owned and the
  // cash taken when this answer arrives.
  PurchaseConfirm::inst->ButtonActions("ConfirmBuy");
  EXPECT_EQ(Prefs::GetInt("C2"), 1);
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 500);
  EXPECT_TRUE(Shown("Canvas/LockPanel/DriveBtn"));
  EXPECT_FALSE(Shown("Canvas/LockPanel/LockGroup"));
  auto sent = AnalyticsEvents::Since(events);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back()["id"].AsString(), "SelecrVehicle:UnlockedC2");
}

TEST_F(ProbeTest, TheSpawnPointFollowsTheRampAndRampTwosStartStage) {
  struct Case {
    int ramp, startInit;
    Vector3 spawn;
  };
  const Vector3 top = {681, 2358.38f, 471.8f};
  // In this table only ramp 2 depends on startInit: 0 and 1 have points of their own, while 2 and
  // the out-of-range 7 both give the ramp top. Ramp 9 with 1 gives the top as well, which shows
  // that the stage is ignored there.
  for (const Case& c : {Case{2, 0, {-445.5f, 2675, 473.44f}}, Case{2, 1, {0, 2662.3f, 471.44f}}, Case{2, 2, top},
                        Case{2, 7, top}, Case{1, 0, top}, Case{9, 1, top}, Case{18, 2, top}})
    EXPECT_EQ(Kerrow_EnterExitPlayer::SpawnPoint(c.ramp, c.startInit), c.spawn) << c.ramp << "/" << c.startInit;
}

TEST_F(ProbeTest, TheDriveStartSpawnsACopyAtTheRampTopWithThePlayerInside) {
  Load();
  FaceParked("C1");
  std::size_t logFrom = Log::Count();
  Obj("Canvas/LockPanel/DriveBtn")->GetComponent<Button>()->Press();
  EXPECT_TRUE(Log::Contains("Vehicle NameC1", logFrom));
  EXPECT_FALSE(Shown("VehicleClass1/Parked C1")) << "the parked vehicle disappears";
  GameObject* copy = Player()->vh.get();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(CharInit::_inst->playerVehicle.get(), copy);
  // No frame has run since the press, so the distance must be exactly zero; after the two seconds
  // below, physics has moved the copy and 0.3 m is allowed.
  EXPECT_EQ(Vector3::Distance(copy->transform.position(), CharInit::RampTopStart()), 0.0f);
  EXPECT_EQ(copy->transform.rotation(), Quaternion::Euler(0, 0, 0)) << "the template's heading";
  EXPECT_EQ(GameManager::SelectedVehicle, "C1");
  EXPECT_EQ(Kerrow_EnterExitPlayer::_selectedname, "C1");
  ASSERT_TRUE(Kerrow_EnterExitPlayer::originalgo);
  EXPECT_EQ(Kerrow_EnterExitPlayer::originalgo->name, "C1");
  // The copy sits at the top level and keeps the plain name C1, so this path finds the character
  // in the copy, not in the parked vehicle.
  GameObject* ch = Obj("C1/Char1");
  ASSERT_NE(ch, nullptr) << "the character rides inside the copy";
  EXPECT_FALSE(ch->activeSelf());
  EXPECT_FALSE(Shown("Canvas/LockPanel/DriveBtn"));
  EXPECT_FALSE(Shown("Canvas/PlayerControls1"));
  EXPECT_TRUE(Shown("Canvas/MobileControls"));
  EXPECT_TRUE(Shown("CarCameraRig"));
  EXPECT_TRUE(VehicleSettings::Get().autoReset);
  EXPECT_FALSE(Shown("Characters/Char1/TPSCamera"));
  Seconds(2);
  EXPECT_LT(Vector3::Distance(copy->transform.position(), CharInit::RampTopStart()), 0.3f) << "it settles on the deck";
}

TEST_F(ProbeTest, OnRampTwoTheFirstDriveOfALoadStartsAtTheFirstStage) {
  // Leaves a late stage behind on purpose: if the load did not reset it to 0, the copy would spawn
  // at the ramp top and not at the first stage's point checked at the end.
  Prefs::SetInt("StartInit", 2);
  Load({{"SelectedRamp", 2}});
  EXPECT_EQ(Prefs::GetInt("StartInit"), 0) << "reset when the scene loads";
  // Ramp 2 has its own parked vehicles, and FaceParked looks only under VehicleClass1, so the
  // character is placed by hand.
  GameObject* parked = Obj("Ramps/Ramp2/Parked C1/C1");
  ASSERT_NE(parked, nullptr);
  GameObject* ch = Obj("Characters/Char1");
  ch->transform.SetPosition(parked->transform.position() + Vector3(0, -parked->transform.localPosition.y, 3.1f));
  ch->transform.SetRotation(Quaternion::Euler(0, 180, 0));
  Engine::Get().NotifyTeleported(*ch);
  Engine::Get().Step(2);
  ASSERT_EQ(PurchaseChecr::vname, "C1");
  CharInit::_inst->StartDrivePress();
  ASSERT_TRUE(Player()->vh);
  EXPECT_EQ(Player()->vh->transform.position(), Vector3(-445.5f, 2675, 473.44f));
}

// The enter/exit key and the drive button are one way in: the same copy at the ramp's start, the
// same controls, the replay recording, and nothing of the walk left on the screen.
TEST_F(ProbeTest, TheEnterKeyAndTheDriveButtonAreOneWayIntoTheVehicle) {
  // Whatever the runs below store goes to a temporary folder; the earlier path is put back at the
  // end.
  TempDir folder;
  std::string previousFolder = DataFolder::Path();
  DataFolder::Set(folder.path());
  const struct {
    const char* way;
    void (*enter)();
  } ways[] = {
      {"enter key",
       [] {
         Input::SetKey(VehicleSettings::Get().enterExitKey, true);
         Engine::Get().Step(1);
         Input::SetKey(VehicleSettings::Get().enterExitKey, false);
       }},
      {"drive button", [] { Obj("Canvas/LockPanel/DriveBtn")->GetComponent<Button>()->Press(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    Load();
    FaceParked("C1");
    ASSERT_TRUE(Shown("Canvas/LockPanel/DriveBtn"));
    way.enter();
    Engine::Get().Step(2);
    GameObject* copy = Player()->vh.get();
    ASSERT_NE(copy, nullptr) << "a copy is spawned";
    EXPECT_EQ(CharInit::_inst->playerVehicle.get(), copy);
    // Two or three frames have run by now, depending on the way in, so the copy may have begun to
    // settle and an exact match would fail.
    EXPECT_LT(Vector3::Distance(copy->transform.position(), CharInit::RampTopStart()), 0.3f);
    EXPECT_TRUE(copy->GetComponent<Kerrow_EnterExitCar>()->isPlayerIn);
    EXPECT_EQ(Kerrow_EnterExitCar::obj->gameObject, copy);
    EXPECT_FALSE(Obj("VehicleClass1/Parked C1/C1")->GetComponent<Kerrow_EnterExitCar>()->isPlayerIn);
    EXPECT_FALSE(Shown("VehicleClass1/Parked C1")) << "the parked vehicle disappears";
    EXPECT_EQ(GameManager::SelectedVehicle, "C1");
    EXPECT_EQ(Kerrow_EnterExitPlayer::_selectedname, "C1");
    EXPECT_FALSE(Shown("Canvas/LockPanel"));
    EXPECT_FALSE(Shown("Canvas/LockPanel/DriveBtn"));
    EXPECT_FALSE(Shown("Canvas/CharacterControls"));
    EXPECT_FALSE(Shown("Canvas/PlayerControls1"));
    EXPECT_FALSE(Shown("Canvas/GuideHud"));
    EXPECT_FALSE(Shown("VehicleGuideArrow"));
    EXPECT_TRUE(Shown("Canvas/MobileControls"));
    EXPECT_TRUE(Shown("CarCameraRig"));
    EXPECT_TRUE(VehicleSettings::Get().autoReset);
    ASSERT_TRUE(ReplayManager::inst);
    EXPECT_TRUE(ReplayManager::inst->isRecording()) << "the replay records from the drive on";

    // The run ends on the level-clear popup: the results pages have no drive button over them,
    // and REPLAY has the run to play.
    Seconds(2);
    NewLcManager::inst->ShowLC();
    NewLcManager::inst->ShowFinalLc();
    Engine::Get().Step(1);
    EXPECT_FALSE(Shown("Canvas/LockPanel/DriveBtn"));
    // The two seconds of driving make up the recording; the 0.1 s of tolerance covers the few
    // single frames stepped around them.
    EXPECT_NEAR(ReplayManager::inst->recording().duration(), 2.0, 0.1);
    showReplay::obj->ShowReplay();
    Seconds(1.05);
    EXPECT_EQ(ReplayManager::inst->mode(), ReplayViewMode::Replay);
    EXPECT_NE(ReplayManager::inst->CopyOf(0), nullptr) << "the replay shows the run";
  }
  Input::Reset();
  DataFolder::Set(previousFolder);
}

TEST_F(ProbeTest, TheEnterKeyLeavesALockedVehicleLocked) {
  Load();
  FaceParked("C2");
  ASSERT_EQ(PurchaseChecr::vname, "C2");
  Input::SetKey(VehicleSettings::Get().enterExitKey, true);
  Engine::Get().Step(1);
  Input::SetKey(VehicleSettings::Get().enterExitKey, false);
  Engine::Get().Step(1);
  // Checks both ends of an entry: the parked C2 has nobody inside, and the character is still
  // active under Characters, a place it leaves when it rides in a vehicle.
  EXPECT_FALSE(Obj("VehicleClass1/Parked C2/C2")->GetComponent<Kerrow_EnterExitCar>()->isPlayerIn);
  EXPECT_TRUE(Shown("Characters/Char1")) << "still on foot";
  EXPECT_TRUE(Shown("Canvas/LockPanel/LockGroup"));
  Input::Reset();
}

TEST_F(ProbeTest, ThePanelChecksTheLockAgainWhenTheProbeGoesStraightToAnotherVehicle) {
  Load();
  Prefs::SetInt("VudozUdopAvailCash", 1234);
  // The order covers each kind of change: unlocked to locked, locked to locked with another price,
  // and locked back to unlocked. Price and videos stay empty for C1 because the loop skips those
  // checks for an unlocked row.
  const struct {
    const char* name;
    bool locked;
    const char* price;
    const char* videos;
  } rows[] = {{"C1", false, "", ""}, {"C2", true, "2500", "0"}, {"C33", true, "5000", "5"}, {"C12", true, "3000", "0"},
              {"C1", false, "", ""}};
  for (const auto& row : rows) {
    FaceParked(row.name);  // one frame from facing one vehicle to facing the next, no miss between
    ASSERT_EQ(PurchaseChecr::vname, row.name);
    PurchaseChecr* panel = PurchaseChecr::obj.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Shown("Canvas/LockPanel/DriveBtn"), !row.locked) << row.name;
    EXPECT_EQ(Shown("Canvas/LockPanel/LockGroup"), row.locked) << row.name;
    if (!row.locked) continue;
    EXPECT_EQ(panel->priceText->text, row.price) << row.name;
    EXPECT_EQ(panel->videoText->text, row.videos) << row.name;
    EXPECT_EQ(panel->cashText->text, "1234") << row.name;
  }
}

TEST_F(ProbeTest, TheDriveButtonStaysHiddenForTheRestOfTheRun) {
  Load();
  FaceParked("C1");
  Obj("Canvas/LockPanel/DriveBtn")->GetComponent<Button>()->Press();
  Seconds(1.5);
  Engine::Get().SendApplicationFocus(false);  // the lock panel checks again on every focus change
  Engine::Get().SendApplicationFocus(true);
  Seconds(1);
  EXPECT_FALSE(Shown("Canvas/LockPanel/DriveBtn"));
  EXPECT_FALSE(Shown("Canvas/LockPanel"));

  // Out of the vehicle, facing the parked ones again: still no second drive start.
  Input::SetKey(VehicleSettings::Get().enterExitKey, true);
  Engine::Get().Step(1);
  Input::SetKey(VehicleSettings::Get().enterExitKey, false);
  // After an exit the character has no parent, so it is found at the top level and no longer under
  // Characters.
  GameObject* ch = Obj("Char1");
  ASSERT_NE(ch, nullptr);
  // C3 stands in for C1 here, because the parked C1 was hidden when the drive started.
  GameObject* parked = Obj("VehicleClass1/Parked C3/C3");
  ch->transform.SetPosition(parked->transform.position() + Vector3(0, -parked->transform.localPosition.y, 3.1f));
  ch->transform.SetRotation(Quaternion::Euler(0, 180, 0));
  Engine::Get().NotifyTeleported(*ch);
  Engine::Get().Step(2);
  // Shows that the probe still finds a vehicle, so the button is not missing merely because the
  // character faces nothing.
  EXPECT_EQ(PurchaseChecr::vname, "C3");
  EXPECT_FALSE(Shown("Canvas/LockPanel/DriveBtn"));
  Input::Reset();
}

TEST_F(ProbeTest, AShareMarksSharedFbAndSwapsTheShareButtonForDriveWithoutUnlocking) {
  Load();
  Prefs::SetInt("VudozUdopAvailCash", 0);
  FaceParked("C2");
  Network::OverrideReachability(NetworkReachability::NotReachable);
  std::size_t logFrom = Log::Count();
  Player()->ShareFbPressUnlock();
  EXPECT_TRUE(Log::Contains("Check Your Internet...!", logFrom));
  ExpectLogged("Check Your Internet...!");
  EXPECT_EQ(Prefs::GetInt("SharedFB"), 0);

  Network::OverrideReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  Player()->ShareFbPressUnlock();
  // The share is not checked at once: SharedFB is read only after this wait of just over a second.
  Seconds(1.1);
  Network::OverrideReachability(std::nullopt);
  EXPECT_EQ(Prefs::GetInt("SharedFB"), 1);
  // The share brings up the drive button, but C2 is not stored as owned.
  EXPECT_EQ(Prefs::GetInt("C2"), 0);
  EXPECT_TRUE(Shown("Canvas/LockPanel/DriveBtn"));
  EXPECT_FALSE(Shown("Canvas/LockPanel/ShareBtn"));
}

TEST_F(ProbeTest, AReplayedRunSpawnsTheLastVehicleAtItsTemplatePlace) {
  Load();
  FaceParked("C1");
  CharInit::_inst->StartDrivePress();
  ASSERT_TRUE(Kerrow_EnterExitPlayer::originalgo);
  // The order matters: the first drive fills originalgo, then the flag is set, and the second Load
  // finds both and starts the drive without any press.
  GameManager::replay = true;
  std::size_t logFrom = Log::Count();
  Load();
  EXPECT_TRUE(Log::Contains("Got in to replay drive", logFrom));
  ASSERT_TRUE(Player()->vh);
  EXPECT_LT(Vector3::Distance(Player()->vh->transform.position(), Kerrow_EnterExitPlayer::originalgo->position), 0.3f);
  EXPECT_TRUE(Player()->vh->GetComponent<Kerrow_EnterExitCar>()->isPlayerIn);
  EXPECT_FALSE(Shown("Canvas/LockPanel/DriveBtn"));
  // The flag is static, so left on it would turn the next test's Load into a replayed run too.
  GameManager::replay = false;
}

}  // namespace

namespace {

// Behind a results page nobody drives the run's vehicle: its engine falls silent with the run's
// music, and the page has a sound of its own: a one-shot as it opens and a calm loop under it.
TEST_F(ProbeTest, EveryResultsPageSilencesTheRunAndPlaysItsOwnSound) {
  // Each row gives the call that opens a page, the one-shot to listen for and the object holding
  // its loop. Level complete is reached through level clear, so its row names no one-shot of its
  // own and that check is skipped.
  const struct {
    const char* page;
    std::function<void()> open;
    const char* jingle;
    const char* music;
  } pages[] = {{"level clear", [] { NewLcManager::inst->ShowLC(); }, "synth/jingle_win", "Canvas/NewLcManager/LevelClear/PageMusic"},
               {"level complete",
                [] {
                  NewLcManager::inst->ShowLC();
                  NewLcManager::inst->ShowFinalLc();
                },
                nullptr, "Canvas/NewLcManager/LC/PageMusic"},
               {"level failed", [] { NewLfManager::inst->ShowLF(); }, "synth/jingle_lose", "Canvas/NewLfManager/LF/PageMusic"},
               {"classic", [] { LevelComplete::obj->ShowLCPage(); }, "synth/jingle_win", "Canvas/LevelComplete/LCPage/PageMusic"}};
  // Hears every clip started; a loop plays until it is stopped.
  struct Ears : AudioDevice {
    std::vector<std::string> started;
    std::set<int> looping;
    // A voice number is the clip's place in started, counted from 1, so the first clip gets 1 and
    // no voice gets 0. Only loops enter the looping set, so a one-shot reads as finished as soon
    // as it starts.
    int Play(const std::string& clip, float, bool loop) override {
      started.push_back(clip);
      if (loop) looping.insert(int(started.size()));
      return int(started.size());
    }
    void Stop(int voice) override { looping.erase(voice); }
    bool IsPlaying(int voice) const override { return looping.count(voice) > 0; }
    void SetVolume(int, float) override {}
    void SetMaster(float, bool) override {}
  } ears;
  AudioDevice::SetCurrent(&ears);
  // Searches only from the given index, so a clip that played before the page opened does not
  // count.
  auto heard = [&ears](std::size_t from, const std::string& clip) {
    return std::find(ears.started.begin() + std::ptrdiff_t(from), ears.started.end(), clip) != ears.started.end();
  };
  // A missing or inactive object, one without a source, and a source that is stopped or does not
  // loop all give false.
  auto looping = [this](const char* path) {
    GameObject* holder = Obj(path);
    if (!holder || !holder->activeInHierarchy()) return false;
    AudioSource* source = holder->GetComponent<AudioSource>();
    return source && source->loop && source->isPlaying();
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page);
    Load();
    FaceParked("C1");
    Obj("Canvas/LockPanel/DriveBtn")->GetComponent<Button>()->Press();
    Engine::Get().Advance(0.5);
    Kerrow_EnterExitCar* car = Kerrow_EnterExitCar::obj.get();
    ASSERT_TRUE(car && car->carController);
    ASSERT_TRUE(car->carController->canControl()) << "the player drives";
    // Taken just before the page opens, so the sounds of the load and the drive are left out.
    std::size_t from = ears.started.size();
    p.open();
    Engine::Get().Advance(0.5);
    EXPECT_FALSE(car->carController->canControl());
    EXPECT_FALSE(Shown("Music/BGMusic"));
    if (p.jingle) EXPECT_TRUE(heard(from, p.jingle)) << "the page opens with its one-shot";
    EXPECT_TRUE(looping(p.music)) << "a calm loop plays under the page";
    EXPECT_TRUE(heard(from, "synth/music_results"));
  }
  // The device holds a pointer to the local ears, which must not be used after this function
  // returns.
  AudioDevice::SetCurrent(nullptr);
}

}  // namespace
