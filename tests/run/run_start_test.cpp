// What every run starts from, whatever came before it: the front end's choices when the store has
// none yet, a stunt that is not yet started, and a catch volume under the whole ramp.
#include <algorithm>
#include <cmath>
#include <limits>

#include "checkpoints/save_me.h"
#include "platform/core/input.h"
#include "platform/physics/box_collider.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "results/level_complete.h"
#include "results/new_lf_manager.h"
#include "run/gameplay_fixture.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/ramp_layout.h"

namespace {

using RunStartTest = GameplayTest;

TEST_F(RunStartTest, AFreshStoreOpensTheRunTheFrontEndWouldHaveOpened) {
  SceneManager::LoadScene("GamePlay");  // nothing stored at all
  Engine::Get().Step(2);
  for (const char* path : {"Characters/Char1", "Ramps/Ramp1", "VehicleClass1", "Canvas/PlayerControls1"})
    EXPECT_TRUE(Shown(path)) << path;
  for (const char* key : {"SelectedRamp", "SelectedChar", "VehicleClassSelected", "CharToInstPos", "TotalRampsUnlocked"})
    EXPECT_EQ(Prefs::GetInt(key, -1), 1) << key;
  EXPECT_FALSE(Prefs::HasKey("IsTutorialDone")) << "the tutorial is still the front end's to offer";
  DriveParked();
  EXPECT_TRUE(Shown("Music/Music1"));
}

TEST_F(RunStartTest, AStoredCountPastTheLastRampIsSetBackToEighteen) {
  Load({{"TotalRampsUnlocked", 19}, {"SelectedRamp", 18}});
  EXPECT_EQ(Prefs::GetInt("TotalRampsUnlocked"), 18);
  DriveParked();
  EXPECT_TRUE(Shown("Music/Music18")) << "the last ramp's music";
}

TEST_F(RunStartTest, ANewRunStartsWithItsStuntNotYetBegun) {
  EnterStartStunts::startedstunts = true;  // as a run that ended at the goal leaves it
  Load();
  EXPECT_FALSE(EnterStartStunts::startedstunts);
  DriveParked();
  Seconds(2);  // the new car stands on the ramp's top deck
  EXPECT_FALSE(LevelComplete::obj->LCPage->activeSelf());
  EXPECT_EQ(Prefs::GetInt("VudozUdopAvailCash"), 0);
}

TEST_F(RunStartTest, EveryRampHasACatchVolumeBelowAllOfIt) {
  for (int n = 1; n <= 18; ++n) {
    GameObject* ramp = RampLayout::Build(n, RampLayout::Load(n), nullptr, {});
    float lowest = std::numeric_limits<float>::max();
    float minX = lowest, maxX = -lowest, minZ = lowest, maxZ = -lowest;
    BoxCollider* catchZone = nullptr;
    for (BoxCollider* box : ramp->GetComponentsInChildren<BoxCollider>(true)) {
      GameObject* child = box->gameObject;
      if (child->name == "CatchVolume") {
        catchZone = box;
        continue;
      }
      if (box->isTrigger) continue;
      // The corners of the solid box, turned as it is.
      Vector3 p = child->transform.position(), half = box->size * 0.5f;
      for (int k = 0; k < 8; ++k) {
        Vector3 corner = p + child->transform.rotation() * Vector3(k & 1 ? half.x : -half.x, k & 2 ? half.y : -half.y,
                                                                   k & 4 ? half.z : -half.z);
        lowest = std::min(lowest, corner.y);
        minX = std::min(minX, corner.x), maxX = std::max(maxX, corner.x);
        minZ = std::min(minZ, corner.z), maxZ = std::max(maxZ, corner.z);
      }
    }
    ASSERT_NE(catchZone, nullptr) << "ramp " << n << " has no catch volume";
    Vector3 c = catchZone->gameObject->transform.position(), size = catchZone->size;
    const float margin = 100;  // a car leaving the side at speed still lands inside
    EXPECT_LT(c.y + size.y / 2, lowest) << "ramp " << n;
    EXPECT_LE(c.x - size.x / 2, minX - margin) << "ramp " << n;
    EXPECT_GE(c.x + size.x / 2, maxX + margin) << "ramp " << n;
    EXPECT_LE(c.z - size.z / 2, minZ - margin) << "ramp " << n;
    EXPECT_GE(c.z + size.z / 2, maxZ + margin) << "ramp " << n;
    GameObject::Destroy(ramp);
  }
}

TEST_F(RunStartTest, OffTheSideOfTheRampTheVehicleFailsTheRunAndTheCharacterStartsItAgain) {
  for (int ramp : {1, 2}) {
    SCOPED_TRACE("ramp " + std::to_string(ramp));
    SetUp();
    Load({{"SelectedRamp", ramp}, {"TotalRampsUnlocked", 2}});
    DriveParked(ramp == 2 ? "Ramps/Ramp2/Parked C1/C1" : "VehicleClass1/Parked C1/C1");
    ASSERT_TRUE(Kerrow_EnterExitCar::obj->isPlayerIn);
    GameObject* car = Kerrow_EnterExitCar::obj->gameObject;
    car->transform.SetPosition({681 + 40, 2330, 560});  // beside the descent
    Engine::Get().NotifyTeleported(*car);
    if (ramp == 2) {  // ramp 2's checkpoint catches the fall first; declining the continue lets it go
      for (int i = 0; i < 600 && Prefs::GetInt("saveplayer") != 1; ++i) Engine::Get().Step(1);
      Engine::Get().Advance(0.2);
      ASSERT_TRUE(SaveMe5::inst);
      SaveMe5::inst->closesave();
    }
    for (int i = 0; i < 600 && Prefs::GetInt("IsFailed") == 0; ++i) Engine::Get().Step(1);
    EXPECT_EQ(Prefs::GetInt("IsFailed"), 1);
    EXPECT_TRUE(NewLfManager::inst->lfObj->activeSelf());
  }

  Load();
  std::size_t loads = SceneManager::History().size();
  GameObject* ch = Obj("Characters/Char1");
  ch->transform.SetPosition({681 + 60, 2200, 1000});  // off the side of the landing
  Engine::Get().NotifyTeleported(*ch);
  for (int i = 0; i < 600 && SceneManager::History().size() == loads; ++i) Engine::Get().Step(1);
  EXPECT_EQ(SceneManager::History().size(), loads + 1) << "the run starts again";
}

TEST_F(RunStartTest, TheBackKeyDismissesRampTwosStopNotes) {
  Load({{"SelectedRamp", 2}, {"TotalRampsUnlocked", 2}});
  for (const char* note : {"Canvas/InstPopUp", "Canvas/ChooseCarPopUp"}) {
    Obj(note)->SetActive(true);  // as the stop shows it
    Input::SetKey("Escape", true);
    Engine::Get().Step(1);
    Input::SetKey("Escape", false);
    EXPECT_FALSE(Shown(note)) << note;
    EXPECT_EQ(Time::timeScale, 1) << note << ": the note went, not the game's time";
  }
}

}  // namespace
