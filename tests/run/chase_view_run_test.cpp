// The chase view through whole runs, the autopilot driving: on the top deck, down the descent,
// up to and over the kicker, through the camera zone's wheel view and the jump, nothing of the
// ramp ever cuts into the picture, and back from the wheel view the chase view is at once where
// it belongs behind the car.
#include <algorithm>
#include <string>
#include <vector>

#include "gameplay_fixture.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/storage/data_folder.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/autopilot.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/ramp_path.h"
#include "support/game_process.h"
#include "support/view_clearance.h"

namespace {

class ChaseViewRunTest : public GameplayTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    previous = DataFolder::Path();
    DataFolder::Set(folder.path());
    GameplayTest::SetUp();
  }
  void TearDown() override {
    GameplayTest::TearDown();
    DataFolder::Set(previous);
  }
  // The solid boxes that stand still: the ramp on show and the top platform.
  static std::vector<GameObject*> StandingBoxes() {
    std::vector<GameObject*> boxes;
    Engine::Get().ForEachActiveObject([&](GameObject& g) {
      auto* box = g.GetComponent<BoxCollider>();
      if (box && !box->isTrigger && !box->attachedRigidbody()) boxes.push_back(&g);
    });
    return boxes;
  }
  TempDir folder;
  std::string previous;
};

TEST_P(ChaseViewRunTest, NothingCutsIntoThePictureAndBackFromTheWheelViewTheViewIsInPlaceAtOnce) {
  for (auto [key, value] : {std::pair<const char*, int>{"IsTutorialDone", 1}, {"SelectedRamp", GetParam()}, {"SelectedChar", 1},
                            {"TotalRampsUnlocked", 18}, {"VehicleClassSelected", 1}, {"isPlayingTempLevel", 0}})
    Prefs::SetInt(key, value);
  SceneManager::LoadScene("GamePlay");
  Engine::Get().Step(2);
  ASSERT_TRUE(Autopilot::inst);
  Autopilot::inst->vehicle = "C1";
  Autopilot::inst->SetOn(true);
  std::vector<GameObject*> boxes = StandingBoxes();
  VehicleCamera* rig = VehicleCamera::FindFirst();
  ASSERT_NE(rig, nullptr);
  Camera* picture = rig->GetComponent<Camera>();

  int chaseFrames = 0, flyingFrames = 0, backFromWheel = 0;
  std::string firstCut;
  VehicleCameraMode was = rig->cameraMode;
  for (int frame = 0; frame < 60 * 90 && Prefs::GetInt("IsCompleted") == 0 && Prefs::GetInt("IsFailed") == 0; ++frame) {
    Engine::Get().Step(1);
    Kerrow_EnterExitCar* driven = Kerrow_EnterExitCar::obj.get();
    if (!driven || !driven->isPlayerIn || !rig->gameObject->activeInHierarchy()) continue;
    VehicleController* car = driven->carController.get();
    VehicleCameraMode mode = rig->cameraMode;
    if (mode == VehicleCameraMode::Chase) {
      ++chaseFrames;
      if (car->groundedWheels() == 0) ++flyingFrames;
      if (std::string cut = view_clearance::Cut(*picture, boxes); !cut.empty() && firstCut.empty())
        firstCut = "frame " + std::to_string(frame) + ": " + cut;
      if (was == VehicleCameraMode::Wheel) {
        ++backFromWheel;
        // In flight the chase place is 4.5 to 8.5 m up and 10 to 12.4 m back: 11 to 15 m away
        // (the issue measured 76 m, then 57, 44, 35, 28 m over the first 0.2 s).
        float d = Vector3::Distance(rig->transform().position(), car->transform().position());
        EXPECT_GT(d, 10.0f) << "Ramp" << GetParam() << ", frame " << frame;
        EXPECT_LT(d, 15.0f) << "Ramp" << GetParam() << ", frame " << frame;
      }
    }
    was = mode;
  }
  EXPECT_EQ(firstCut, "") << "Ramp" << GetParam();
  EXPECT_EQ(rig->road.get(), static_cast<RoadGuide*>(RampPath::Active())) << "it looked down the ramp on show";
  EXPECT_EQ(Prefs::GetInt("IsCompleted"), 1) << "the run reached the goal";
  EXPECT_GT(chaseFrames, 60 * 15) << "the chase view followed most of the run";
  EXPECT_GT(flyingFrames, 30) << "and the jump";
  EXPECT_GE(backFromWheel, 1) << "the camera zone before the kicker showed the wheel view and gave the chase view back";
}

INSTANTIATE_TEST_SUITE_P(TwoRamps, ChaseViewRunTest, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "Ramp" + std::to_string(info.param); });

}  // namespace
