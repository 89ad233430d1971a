#pragma once
// A hard ramp's run in-process: the gameplay scene on ramp `n` with the player in the C1 at the
// top of its descent, the ramp's checkpoints, and how a fall ends (held by a checkpoint with its
// continue popup open, or the run failed by a fail zone or the catch volume under everything).
#include <sstream>
#include <string>
#include <vector>

#include "checkpoints/save_me.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "run/gameplay_fixture.h"
#include "run/ramp_path.h"
#include "services/ads/reward_screens.h"

namespace checkpoints_test {

inline std::string Where(const Vector3& p) {
  std::ostringstream s;
  s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return s.str();
}

class HardRampTest : public GameplayTest {
 protected:
  void Open(int ramp) {
    Load({{"SelectedRamp", ramp}, {"TotalRampsUnlocked", ramp}, {"VehicleClassSelected", 1}});
    // Ramp 2's checkpoints hang under its main run, which the third drive of a load starts on.
    if (ramp == 2) Prefs::SetInt("StartInit", 2);
    DriveParked(ramp == 2 ? "Ramps/Ramp2/Parked C1/C1" : "VehicleClass1/Parked C1/C1");
    vehicle = CharInit::_inst ? CharInit::_inst->playerVehicle.get() : nullptr;
    ASSERT_NE(vehicle, nullptr) << "the drive never started";
    GameObject* built = Obj("Ramps/Ramp" + std::to_string(ramp));
    ASSERT_NE(built, nullptr);
    path = built->GetComponent<RampPath>();
    ASSERT_NE(path, nullptr);
    checkpoints = built->GetComponentsInChildren<SaveMeCheckpoint>(true);
  }

  Rigidbody& Body() const { return *vehicle->GetComponent<Rigidbody>(); }

  // The checkpoint holding the vehicle with its continue popup open, or null.
  SaveMeCheckpoint* Holding() const {
    for (SaveMeCheckpoint* cp : checkpoints)
      if (cp->savemeObj && cp->savemeObj->activeInHierarchy()) return cp;
    return nullptr;
  }

  // Puts the vehicle at `at`, turned as `rotation`, moving at `velocity`, as a teleport.
  void Put(const Vector3& at, const Quaternion& rotation, const Vector3& velocity) {
    vehicle->transform.SetPosition(at);
    vehicle->transform.SetRotation(rotation);
    Engine::Get().NotifyTeleported(*vehicle);
    Body().SetVelocity(velocity);
  }

  // Runs until a checkpoint holds the vehicle (its answer), the run fails ("fail") or `seconds`
  // pass ("time").
  std::string FallUntilCaught(double seconds) {
    double end = Time::time + seconds;
    while (Time::time < end) {
      Engine::Get().Step(1);
      if (SaveMeCheckpoint* cp = Holding()) return cp->gameObject->name;
      if (Prefs::GetInt("IsFailed") == 1) return "fail";
    }
    return "time";
  }

  // The continue as a watched video pays it: the reward dispatch calls the checkpoint's own
  // SavePlayer1.
  static void Continue(SaveMeCheckpoint& cp) { ASSERT_TRUE(RewardScreens::Pay(cp.row().video)) << cp.row().member; }

  GameObject* vehicle = nullptr;
  RampPath* path = nullptr;
  std::vector<SaveMeCheckpoint*> checkpoints;
};

}  // namespace checkpoints_test
