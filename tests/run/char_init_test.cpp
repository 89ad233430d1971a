/*
 * Loads the gameplay scene under different stored prefs and checks what the run's start makes of
 * them: which character, ramp, controls, vehicles and music are showing, and where the player
 * begins. The prefs have to be in the store before the scene loads, which Load takes care of
 * before it runs two frames. Load does not empty the store, so tests that load several times call
 * SetUp again in between. Other tests press the drive button or look up vehicle templates.
 */
#include "run/char_init.h"

#include "platform/vehicle/vehicle_controller.h"
#include "run/gameplay_fixture.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/r_vehicle_starter.h"

namespace {

using CharInitTest = GameplayTest;

TEST_F(CharInitTest, BeforeTheTutorialIsDoneOnlyGravityAndTheStartPositionKeyChange) {
  // A wrong value to begin with, so the check shows that the load itself sets gravity.
  Physics::gravity = {0, -1, 0};
  Load({{"IsTutorialDone", 0}, {"VehicleClassSelected", 3}});
  EXPECT_EQ(Physics::gravity, Vector3(0, -9.81f, 0));
  EXPECT_EQ(Prefs::GetInt("CharToInstPos"), 1);
  // The stored class survives here, whereas a normal run forces it to 1.
  EXPECT_EQ(Prefs::GetInt("VehicleClassSelected"), 3);
  for (const char* path : {"Characters/Char1", "Ramps/Ramp1", "VehicleClass1", "Canvas/PlayerControls1", "Canvas/RampControls1"})
    EXPECT_FALSE(Shown(path)) << path;
}

TEST_F(CharInitTest, ANormalRunShowsTheChosenCharacterRampAndTheFirstVehicleGroup) {
  struct Case {
    int ramp, character, storedClass;
    bool groupShown;
  };
  for (const Case& c : {Case{1, 1, 1, true}, Case{5, 3, 3, true}, Case{2, 8, 2, false}}) {
    SCOPED_TRACE("ramp " + std::to_string(c.ramp));
    SetUp();
    Load({{"SelectedRamp", c.ramp}, {"SelectedChar", c.character}, {"VehicleClassSelected", c.storedClass}});
    EXPECT_EQ(Prefs::GetInt("VehicleClassSelected"), 1) << "forced to the first class at every start";
    std::string ch = std::to_string(c.character), r = std::to_string(c.ramp);
    EXPECT_TRUE(Shown("Characters/Char" + ch));
    EXPECT_TRUE(Shown("Canvas/PlayerControls" + ch));
    EXPECT_TRUE(Shown("Ramps/Ramp" + r));
    EXPECT_TRUE(Shown("Canvas/RampControls" + r));
    EXPECT_EQ(Shown("VehicleClass1"), c.groupShown);
    // Picks a group that must stay hidden: the one the stored class names, or group 2 when that is
    // 1. Stored class 3 thus checks VehicleClass3, which the forced first class has to keep away.
    EXPECT_FALSE(Shown("VehicleClass" + std::to_string(c.storedClass == 1 ? 2 : c.storedClass)));
    EXPECT_FALSE(Shown("Music/Music1")) << "a normal run's music starts with the drive";
    // The next character round the ring of eight: 3 checks Char4, and 8 wraps to Char1.
    EXPECT_FALSE(Shown("Characters/Char" + std::to_string(c.character % 8 + 1)));
    EXPECT_FALSE(CharInit::_inst->playerVehicle);
    TearDown();
  }
}

TEST_F(CharInitTest, TheStartPositionFollowsCharToInstPosAndRampTwoUsesCharPos) {
  for (int slot : {1, 2, 3}) {
    SetUp();
    Load({{"CharToInstPos", slot}, {"VehicleClassSelected", 3}});
    // Slots count from 1 and the array from 0, so slot 3 reads charPostoInst[2].
    Vector3 expected = CharInit::_inst->charPostoInst[slot - 1];
    EXPECT_EQ(Obj("Characters/Char1")->transform.localPosition, expected) << slot;
    TearDown();
  }
  SetUp();
  // Slot 3 is stored here too, yet ramp 2 ignores it and uses the CharPos object.
  Load({{"SelectedRamp", 2}, {"CharToInstPos", 3}});
  Vector3 charPos = Obj("CharPos")->transform.position();
  EXPECT_LT(Vector3::Distance(Obj("Characters/Char1")->transform.position(), charPos), 0.05f);
}

TEST_F(CharInitTest, ATryOutOfAnotherRampStartsInsideC1AtTheRampTop) {
  Load({{"SelectedRamp", 4}, {"isPlayingTempLevel", 1}, {"TotalRampsUnlocked", 3}});
  // Ramp 4 is selected with 3 unlocked, so Music3 can only come from the unlocked count.
  EXPECT_TRUE(Shown("Music/Music3")) << "music by the number of unlocked ramps";
  EXPECT_TRUE(Shown("Ramps/Ramp4"));
  EXPECT_TRUE(Shown("VehicleClass1"));
  EXPECT_FALSE(Shown("Canvas/CharacterControls"));
  EXPECT_FALSE(Shown("Characters/Char1"));
  GameObject* vh = CharInit::_inst->vh.get();
  ASSERT_NE(vh, nullptr);
  EXPECT_EQ(vh->name, "C1");
  EXPECT_EQ(GameManager::SelectedVehicle, "C1");
  EXPECT_EQ(CharInit::_selectedname, "C1");
  EXPECT_LT(Vector3::Distance(vh->transform.position(), CharInit::RampTopStart()), 0.5f);
  EXPECT_TRUE(vh->GetComponent<Kerrow_EnterExitCar>()->isPlayerIn);
  EXPECT_TRUE(vh->GetComponent<VehicleController>()->canControl());
  EXPECT_TRUE(Shown("CarCameraRig"));
  EXPECT_TRUE(Shown("Canvas/MobileControls"));
  EXPECT_TRUE(VehicleSettings::Get().autoReset);
  EXPECT_FALSE(CharInit::_inst->playerVehicle) << "the try-out start leaves playerVehicle alone";
  EXPECT_FALSE(Shown("Canvas/Kerrow_Canvas"));
  // The canvas comes up after a delay: it is still hidden after Load's two frames and showing 0.6
  // s later.
  Seconds(0.6);
  EXPECT_TRUE(Shown("Canvas/Kerrow_Canvas"));
}

// Ramp 2 is the exception to the try-out start above: no vehicle is made, and the player begins as
// the character.
TEST_F(CharInitTest, ATryOutOfRampTwoStartsOnFoot) {
  Load({{"SelectedRamp", 2}, {"isPlayingTempLevel", 1}, {"TotalRampsUnlocked", 2}});
  EXPECT_TRUE(Shown("Characters/Char1"));
  EXPECT_TRUE(Shown("Music/Music2"));
  EXPECT_FALSE(Shown("VehicleClass1"));
  EXPECT_FALSE(CharInit::_inst->vh);
}

TEST_F(CharInitTest, TheStartDriveButtonFollowsThePlayModeAndTheTutorial) {
  Load({{"TotalRampsUnlocked", 6}});
  std::size_t logFrom = Log::Count();
  // Two-player mode matchmakes instead of driving; an unknown mode does nothing at all.
  Prefs::SetInt("IsPlayingMultiPlayerMode", 1);
  CharInit::_inst->StartDrivePress();
  EXPECT_TRUE(CharInit::_inst->isConnecting);
  EXPECT_TRUE(Shown("Canvas/Loading"));
  EXPECT_FALSE(Shown("Music/Music6"));
  Prefs::SetInt("IsPlayingMultiPlayerMode", 5);
  CharInit::_inst->StartDrivePress();
  EXPECT_FALSE(Shown("Music/Music6"));
  EXPECT_FALSE(Log::Contains("Vehicle Name", logFrom));

  // During the tutorial the drive swaps the tutorial's car for its controls, and plays no music.
  SetUp();
  Load({{"IsTutorialDone", 0}, {"TotalRampsUnlocked", 6}});
  // Switched on by hand so that the press has something to hide.
  Obj("TutorialCar")->SetActive(true);
  CharInit::_inst->StartDrivePress();
  EXPECT_FALSE(Shown("TutorialCar"));
  EXPECT_TRUE(Shown("Canvas/TutorialControls"));
  EXPECT_FALSE(Shown("Music/Music6"));
}

TEST_F(CharInitTest, TheRegistryMapsEveryVehicleNameToItsTemplate) {
  Load();
  RVehicleStarter* starter = RVehicleStarter::obj.get();
  ASSERT_NE(starter, nullptr);
  ASSERT_EQ(starter->vehicleTemplates.size(), 33u);
  for (int n = 1; n <= 33; ++n) {
    std::string name = "C" + std::to_string(n);
    // Names count from 1 and templates from 0: C1 is entry 0 and C33 is entry 32.
    EXPECT_EQ(starter->vehvalues.at(name), n - 1);
    EXPECT_EQ(starter->vehicleTemplates[n - 1]->name, name);
  }
  ExpectLogged("No vehicle template for C34");
  EXPECT_EQ(starter->TemplateOf("C34"), nullptr);
}

TEST_F(CharInitTest, OnRampTwoTheCameraWaitsAtTheFirstStage) {
  Load({{"SelectedRamp", 2}});
  // Compared exactly: the camera must not have moved at all in the two frames Load runs.
  EXPECT_EQ(Obj("CarCameraRig")->transform.position(), Vector3(-445.5f, 2675, 463.44f));
}

}  // namespace
