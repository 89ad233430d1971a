// Where a continue puts the vehicle back, over every packaged ramp file: each checkpoint's
// restore point is on the road (the road within 1 m under it, nothing over it), upright on it and
// facing down it. And on the hard ramps, a vehicle caught by each checkpoint and continued for a
// watched video stands there still and upright, and the autopilot drives on from there to the
// goal: room to pick up speed for the jump, never caught again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "checkpoints/save_me.h"
#include "hard_ramp_fixture.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/json/data_file.h"
#include "platform/physics/physics.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/autopilot.h"
#include "run/ramp_layout.h"

namespace {

using checkpoints_test::Where;

// Degrees between two directions.
float Between(const Vector3& a, const Vector3& b) {
  float c = Vector3::Dot(a.normalized(), b.normalized());
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))) * 57.29578f;
}

// The ramps whose files carry checkpoints; the continues of each are driven below.
const int kHardRamps[] = {2, 4, 6};

class RestorePointTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { Engine::Get().Reset(); }
  void TearDown() override { Engine::Get().Reset(); }
};

TEST_P(RestorePointTest, EveryRestorePointIsOnTheRoadUprightAndFacingDownIt) {
  std::string error;
  Value layout = RampLayout::LoadFile(DataFile::AssetPath(std::string("ramps/") + GetParam() + ".json"), error);
  ASSERT_FALSE(layout.IsNull()) << error;
  GameObject* ramp = RampLayout::Build(99, layout, nullptr, {});
  Engine::Get().Step(1);
  auto checkpoints = ramp->GetComponentsInChildren<SaveMeCheckpoint>(true);
  const std::string file = GetParam();
  bool hard = std::any_of(std::begin(kHardRamps), std::end(kHardRamps),
                          [&](int n) { return file == "ramp_" + std::to_string(n); });
  if (hard) EXPECT_FALSE(checkpoints.empty()) << "a hard ramp catches falls with its checkpoints";
  else EXPECT_TRUE(checkpoints.empty()) << "its checkpoints' continues are not driven: add the ramp to kHardRamps";
  for (SaveMeCheckpoint* cp : checkpoints) {
    SCOPED_TRACE(cp->gameObject->name);
    ASSERT_TRUE(cp->savepoint);
    const Transform& point = cp->savepoint->transform;
    Vector3 p = point.position();
    EXPECT_FALSE(Physics::Raycast(p, Vector3::up(), 6.0f)) << "the road is over the restore point " << Where(p);
    RaycastHit hit;
    // Within a metre, give or take a float's rounding.
    ASSERT_TRUE(Physics::Raycast(p, Vector3::down(), hit, 1.001f)) << "no road within 1 m under " << Where(p);
    ASSERT_EQ(hit.gameObject()->tag, "Ramp") << hit.gameObject()->name;
    // The road's pieces run along their own forward, downhill.
    Vector3 road = hit.transform()->forward();
    float facing = Between(point.forward(), road);
    EXPECT_LT(facing, 8.0f) << "facing " << Where(point.forward()) << " on a road running " << Where(road);
    float tilt = Between(point.up(), hit.normal);
    EXPECT_LT(tilt, 8.0f) << "upright " << Where(point.up()) << " on a road whose normal is " << Where(hit.normal);
  }
}

INSTANTIATE_TEST_SUITE_P(AllRampFiles, RestorePointTest,
                         ::testing::Values("ramp_1", "ramp_2", "ramp_3", "ramp_4", "ramp_5", "ramp_6", "ramp_7", "ramp_8",
                                           "ramp_9", "ramp_10", "ramp_11", "ramp_12", "ramp_13", "ramp_14", "ramp_15",
                                           "ramp_16", "ramp_17", "ramp_18", "tutorial"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

class ContinueTest : public checkpoints_test::HardRampTest, public ::testing::WithParamInterface<int> {};

TEST_P(ContinueTest, TheAutopilotGoesOnFromEveryRestorePointToTheGoal) {
  Open(GetParam());
  const std::size_t count = checkpoints.size();
  ASSERT_GE(count, 2u) << "a hard ramp catches falls off the side and short of the landing";
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0) Open(GetParam());  // a fresh run for each
    SaveMeCheckpoint& cp = *checkpoints[k];
    const std::string zone = cp.gameObject->name;
    SCOPED_TRACE(zone);
    Autopilot::inst->SetOn(true);
    // Fallen into the zone: held there with the continue popup.
    Put(cp.transform().position(), Quaternion::identity(), Vector3::zero());
    ASSERT_EQ(FallUntilCaught(2), zone);
    Seconds(0.5);
    // CONTINUE asks for the video; watched to the end, the reward dispatch puts the vehicle back.
    Button* save = nullptr;
    for (Button* b : cp.savemeObj->GetComponentsInChildren<Button>())
      if (b->gameObject->name == "SaveBtn") save = b;
    ASSERT_TRUE(save && save->Press());
    Continue(cp);

    const Transform& point = cp.savepoint->transform;
    EXPECT_LT(Vector3::Distance(vehicle->transform.position(), point.position()), 0.01f);
    EXPECT_LT(Between(vehicle->transform.forward(), point.forward()), 1.0f);
    EXPECT_LT(Body().velocity().magnitude(), 0.01f) << "put back at rest";
    // Half a second on it stands on its wheels on the road, upright, rolling down it if at all.
    Seconds(0.5);
    RaycastHit hit;
    if (Physics::Raycast(vehicle->transform.position() + Vector3(0, 1, 0), Vector3::down(), hit, 3.0f)) {
      EXPECT_EQ(hit.gameObject()->tag, "Ramp");
      EXPECT_LT(Between(vehicle->transform.up(), hit.normal), 10.0f);
      EXPECT_EQ(vehicle->GetComponent<VehicleController>()->groundedWheels(), 4);
      Vector3 v = Body().velocity(), road = hit.transform()->forward();
      EXPECT_GT(Vector3::Dot(v, road), -0.5f) << "rolling back up the road";
      EXPECT_LT((v - road * Vector3::Dot(v, road)).magnitude(), 1.0f) << "sliding off the road";
    } else {
      ADD_FAILURE() << "no road under the vehicle half a second after the continue, at " << Where(vehicle->transform.position());
    }

    double from = Time::time;
    std::string ending = "time";
    while (Time::time - from < 90) {
      Engine::Get().Step(6);
      if (Prefs::GetInt("IsCompleted") == 1) ending = "goal";
      else if (SaveMeCheckpoint* again = Holding()) ending = "caught by " + again->gameObject->name;
      else if (Prefs::GetInt("IsFailed") == 1) ending = "failed";
      else continue;
      break;
    }
    EXPECT_EQ(ending, "goal") << Time::time - from << " s after the continue, at " << Where(vehicle->transform.position());
  }
}

INSTANTIATE_TEST_SUITE_P(HardRamps, ContinueTest, ::testing::ValuesIn(kHardRamps),
                         [](const ::testing::TestParamInfo<int>& info) { return "Ramp" + std::to_string(info.param); });

}  // namespace
