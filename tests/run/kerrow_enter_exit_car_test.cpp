/*
 * Checks getting into and out of a driven vehicle, and the rest check that ends a stunt run,
 * against the loaded gameplay scene. Most tests get a seated player from Driven(), move time on
 * with Step or Seconds, and read back component state, object visibility and log lines. The exit
 * key does nothing right after an entry, so the tests that leave the vehicle let more than a
 * second pass first. The rest check counts only once EnterStartStunts::startedstunts is set, and
 * its result is read by counting one log line.
 */
#include "run/kerrow_enter_exit_car.h"

#include "platform/core/input.h"
#include "platform/character/third_person_controller.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "results/level_complete.h"
#include "run/char_init.h"
#include "run/gameplay_fixture.h"
#include "run/r_vehicle_starter.h"

namespace {

class EnterExitTest : public GameplayTest {
 protected:
  // A try-out start: the player sits in a fresh C1 at the top of ramp 3.
  Kerrow_EnterExitCar* Driven() {
    Load({{"SelectedRamp", 3}, {"isPlayingTempLevel", 1}});
    Engine::Get().Step(1);
    return CharInit::_inst->vh->GetComponent<Kerrow_EnterExitCar>();
  }
  static void PressExit() {
    Input::SetKey(VehicleSettings::Get().enterExitKey, true);
    Engine::Get().Step(1);
    Input::SetKey(VehicleSettings::Get().enterExitKey, false);
    Engine::Get().Step(1);
  }
  // Takes a log index from Log::Count() before the action, so completions logged earlier are not
  // counted. The text is compared whole, so its spelling must match the logged line exactly.
  static int Completions(std::size_t since) {
    int n = 0;
    for (auto& l : Log::Since(since))
      if (l.text == "Stund Completed success..") ++n;
    return n;
  }
};

TEST_F(EnterExitTest, EntryGivesTheVehicleControlCameraAndEngineAndLocksExitForAMoment) {
  Kerrow_EnterExitCar* car = Driven();
  EXPECT_EQ(Kerrow_EnterExitCar::obj.get(), car) << "the copy started after every parked vehicle";
  EXPECT_TRUE(car->isPlayerIn);
  EXPECT_TRUE(car->carController->canControl());
  EXPECT_TRUE(car->carController->engineRunning());
  EXPECT_TRUE(Shown("CarCameraRig"));
  auto* cam = Obj("CarCameraRig")->GetComponent<VehicleCamera>();
  EXPECT_EQ(cam->playerCar.get(), car->carController.get());
  EXPECT_EQ(cam->cameraMode, VehicleCameraMode::Chase);
  EXPECT_FALSE(Shown("Canvas/Dashboard")) << "the copy's start hid the dashboard the entry showed";
  EXPECT_FALSE(LevelComplete::obj->pausebtn.get() == nullptr);
  EXPECT_TRUE(LevelComplete::obj->pausebtn->activeSelf());
  EXPECT_FALSE(Shown("Canvas/CharacterControls")) << "the on-foot pause button makes way for the driving one";
  EXPECT_FALSE(car->ShadowLight->shadows);

  PressExit();
  EXPECT_TRUE(car->isPlayerIn) << "within the entry lock";
  Seconds(1.0);
  // A second entry while inside is ignored.
  car->Act(Obj("C1/Characters"));
  EXPECT_TRUE(car->isPlayerIn);
}

TEST_F(EnterExitTest, ExitPutsThePlayerUprightOneAndAHalfMetresToTheLeft) {
  Kerrow_EnterExitCar* car = Driven();
  // Waits out the entry lock; a press straight after the entry is ignored, as the test above
  // shows.
  Seconds(1.2);
  // Tip the car a little so "upright" means something.
  car->transform().SetRotation(Quaternion::Euler(10, 30, 8));
  Engine::Get().NotifyTeleported(*car->gameObject);
  // The offset goes through the tilted transform, so the expected point lies along the car's own
  // left, not level with the ground. Point and yaw are both taken before the key frame, from the
  // pose the exit starts from.
  Vector3 expected = car->transform().TransformPoint({-1.5f, 0, 0});
  float yaw = car->transform().eulerAngles().y;
  Input::SetKey(VehicleSettings::Get().enterExitKey, true);
  Engine::Get().Step(1);
  Input::SetKey(VehicleSettings::Get().enterExitKey, false);
  GameObject* player = car->player.get();
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(car->isPlayerIn);
  EXPECT_EQ(player->parent(), nullptr);
  EXPECT_TRUE(player->activeSelf());
  EXPECT_LT(Vector3::Distance(player->transform.position(), expected), 0.01f);
  // The car's pitch of 10 and roll of 8 degrees must be gone, while its heading of 30 is kept.
  Vector3 e = player->transform.eulerAngles();
  EXPECT_NEAR(e.x, 0, 0.01f);
  EXPECT_NEAR(e.z, 0, 0.01f);
  EXPECT_NEAR(e.y, yaw, 0.1f);
  EXPECT_FALSE(Shown("CarCameraRig"));
  EXPECT_FALSE(car->carController->canControl());
  EXPECT_FALSE(car->carController->engineRunning());
  EXPECT_TRUE(car->ShadowLight->shadows);
  EXPECT_FALSE(LevelComplete::obj->pausebtn->activeSelf());
}

TEST_F(EnterExitTest, KeepEnginesAliveLeavesTheEngineRunningAfterExit) {
  VehicleSettings::Get().keepEnginesAlive = true;
  Kerrow_EnterExitCar* car = Driven();
  Seconds(1.2);
  PressExit();
  EXPECT_FALSE(car->isPlayerIn);
  EXPECT_TRUE(car->carController->engineRunning());
  EXPECT_FALSE(car->carController->canControl());
}

TEST_F(EnterExitTest, BeforeTheStuntStartsAStoppedVehicleNeverCompletes) {
  Kerrow_EnterExitCar* car = Driven();
  std::size_t since = Log::Count();
  // Holds the body still for three seconds, well past the one second that completes a started
  // stunt; startedstunts is not set in this test.
  car->GetComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeAll;
  Seconds(3);
  EXPECT_EQ(Completions(since), 0);
  EXPECT_FALSE(car->stundcompleted);
}

TEST_F(EnterExitTest, AfterTheStuntStartsASecondStandingStillCompletesOnceAndMovingAlongZIsNoRest) {
  Kerrow_EnterExitCar* car = Driven();
  auto* rb = car->GetComponent<Rigidbody>();
  rb->constraints = RigidbodyConstraints::FreezeAll;
  Engine::Get().Step(2);
  ASSERT_GT(car->carController->groundedWheels(), 0) << "on the deck";
  std::size_t since = Log::Count();
  EnterStartStunts::startedstunts = true;
  // Rolling straight along z across the deck, x and y unchanged, for two seconds: not at rest.
  for (int frame = 0; frame < 120; ++frame) {
    car->transform().SetPosition(car->transform().position() + Vector3(0, 0, 0.05f));
    Engine::Get().Step(1);
  }
  EXPECT_EQ(Completions(since), 0);
  // Standing still, with three seconds of pause in the middle: the pause counts for nothing.
  Seconds(0.5);
  Time::timeScale = 0;
  Seconds(3);
  EXPECT_EQ(Completions(since), 0) << "a paused game is not a vehicle at rest";
  Time::timeScale = 1;
  Seconds(0.4);
  EXPECT_EQ(Completions(since), 0) << "0.9 s at rest";
  Seconds(0.2);
  EXPECT_EQ(Completions(since), 1);
  EXPECT_TRUE(car->stundcompleted);
  EXPECT_TRUE(car->alreadyShownLevelComplete);
  EXPECT_TRUE(LevelComplete::obj->LCPage->activeSelf());
  // Tries for a repeat in two ways, by more time at rest and by a direct call.
  Seconds(1.5);
  car->Complete();
  EXPECT_EQ(Completions(since), 1) << "the page opens once per vehicle";
}

TEST_F(EnterExitTest, AVehicleFrozenOnTheRampAfterTheStuntStartCompletesASecondLater) {
  Kerrow_EnterExitCar* car = Driven();
  car->carController->externalInput = true;
  car->carController->throttleInput = 1;
  Seconds(1.5);
  EnterStartStunts::startedstunts = true;
  Engine::Get().Step(1);
  std::size_t since = Log::Count();
  ASSERT_FALSE(car->stundcompleted) << "still rolling down";
  // The rest starts here, so the checks at 0.9 s and 1.1 s sit on either side of the one-second
  // limit.
  car->GetComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeAll;
  Seconds(0.9);
  EXPECT_EQ(Completions(since), 0);
  Seconds(0.2);
  EXPECT_EQ(Completions(since), 1);
}

TEST_F(EnterExitTest, OutOfTheVehicleOnTheSlopeTheCharacterStandsWalksAndCanPause) {
  // Runs once from a parked vehicle and once from the try-out start. The framework has already
  // called SetUp, so each pass tears down first and then builds a fresh scene.
  for (int tryOut : {0, 1}) {
    TearDown();
    SetUp();
    Kerrow_EnterExitCar* car = nullptr;
    if (tryOut) {
      car = Driven();
    } else {
      Load();
      DriveParked();
      car = Kerrow_EnterExitCar::obj.get();
    }
    ASSERT_TRUE(car && car->isPlayerIn) << tryOut;
    // Down onto the 24-degree slope, and stopped there.
    car->carController->externalInput = true;
    car->carController->throttleInput = 1;
    Seconds(4);
    car->carController->throttleInput = 0;
    car->carController->brakeInput = 1;
    Seconds(2);
    PressExit();
    ASSERT_FALSE(car->isPlayerIn) << tryOut;
    EXPECT_TRUE(Shown("Canvas/CharacterControls")) << tryOut << ": the on-foot pause button is back";
    GameObject* ch = nullptr;
    for (GameObject* g : GameObject::FindAllByName("Char1"))
      if (g->activeInHierarchy()) ch = g;
    ASSERT_NE(ch, nullptr) << tryOut << ": someone got out";
    ASSERT_LT(ch->transform.position().y, 2350.0f) << tryOut << ": on the slope";
    // Gives the character half a second to settle, so the 0.3 m limit measures sliding and not the
    // step out of the car.
    Seconds(0.5);
    Vector3 standing = ch->transform.position();
    Seconds(2);
    EXPECT_LT(Vector3::Distance(ch->transform.position(), standing), 0.3f) << tryOut << ": no slide down the ramp";

    auto* walker = ch->GetComponent<ThirdPersonController>();
    walker->externalInput = true;
    ch->transform.SetRotation(Quaternion::Euler(0, 180, 0));  // facing up the slope
    walker->moveInput = 1;
    Seconds(2);
    // Uphill is towards smaller z, so more than 4 m must come off z in the two seconds.
    EXPECT_LT(ch->transform.position().z, standing.z - 4) << tryOut << ": it walks uphill";
    walker->moveInput = 0;

    Input::SetKey("Escape", true);
    Engine::Get().Step(1);
    Input::SetKey("Escape", false);
    EXPECT_TRUE(Shown("Canvas/LevelComplete/PausePage")) << tryOut << ": the pause page is one key away";
    EXPECT_EQ(Time::timeScale, 0);
    Input::SetKey("Escape", true);
    Engine::Get().Step(1);
    Input::SetKey("Escape", false);
    EXPECT_EQ(Time::timeScale, 1);
  }
}

}  // namespace
