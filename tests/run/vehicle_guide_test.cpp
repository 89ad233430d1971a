// Finding your own vehicle on foot: the vehicles the player owns carry a beacon and locked ones
// none, the guide points the way to the nearest owned one, and ramp 2's stops say what to do and
// set the character down facing the vehicles to choose from.
#include <cmath>
#include <string>

#include "platform/physics/box_collider.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "run/gameplay_fixture.h"
#include "run/init_trigger.h"
#include "run/kerrow_enter_exit_player.h"

namespace {

class VehicleGuideTest : public GameplayTest {
 protected:
  // The walking character, wherever getting in and out has left it in the hierarchy.
  static GameObject* Walker() { return Kerrow_EnterExitPlayer::inst->gameObject; }
  static void StandAt(const Vector3& at, float yaw = 180) {
    GameObject* ch = Walker();
    ch->transform.SetPosition(at);
    ch->transform.SetRotation(Quaternion::Euler(0, yaw, 0));
    Engine::Get().NotifyTeleported(*ch);
    Engine::Get().Step(2);
  }
  // Degrees between the character's facing and the way to `target`, on the ground.
  static float FacingError(const Vector3& target) {
    Transform& t = Walker()->transform;
    Vector3 to = target - t.position();
    Vector3 f = t.forward();
    float a = std::atan2(to.x, to.z) - std::atan2(f.x, f.z);
    return std::fabs(std::remainder(a, 2 * Mathf::PI)) * Mathf::Rad2Deg;
  }
  // The nearest of a group's parked vehicles still standing there (under "<group>/Parked <name>/").
  static Vector3 NearestParkedTo(const Vector3& at, const std::string& group) {
    Vector3 best;
    float bestDistance = 1e9f;
    for (int n = 1; n <= 33; ++n) {
      std::string name = "C" + std::to_string(n);
      for (GameObject* v : GameObject::FindAllByName(name)) {
        if (v->path() != group + "/Parked " + name + "/" + name || !v->activeInHierarchy()) continue;
        if (float d = Vector3::Distance(at, v->transform.position()); d < bestDistance) bestDistance = d, best = v->transform.position();
      }
    }
    EXPECT_LT(bestDistance, 1e9f) << "a vehicle to face in " << group;
    return best;
  }
  static std::string GuideText() {
    GameObject* g = Obj("Canvas/GuideHud/GuideDistance");
    return g && g->activeInHierarchy() ? g->GetComponent<Text>()->text : "";
  }
};

TEST_F(VehicleGuideTest, OwnedVehiclesCarryABeaconAndLockedOnesNone) {
  Load();
  Prefs::SetInt("C7", 1);
  Engine::Get().Step(1);
  const struct {
    const char* name;
    bool owned;
  } rows[] = {{"C1", true}, {"C7", true}, {"C2", false}, {"C20", false}, {"C33", false}};
  for (const auto& row : rows)
    EXPECT_EQ(Shown(std::string("VehicleClass1/Parked ") + row.name + "/OwnedBeacon"), row.owned) << row.name;

  GameManager::UnLockVehicle("C2");  // bought on the lock panel
  Engine::Get().Step(1);
  EXPECT_TRUE(Shown("VehicleClass1/Parked C2/OwnedBeacon")) << "a vehicle just bought is marked at once";

  DriveParked();
  for (const char* name : {"C1", "C2", "C7"})
    EXPECT_FALSE(Shown(std::string("VehicleClass1/Parked ") + name + "/OwnedBeacon")) << name << ": gone once driving";
}

TEST_F(VehicleGuideTest, TheGuidePointsAtTheNearestOwnedVehicle) {
  // The top platform's first row stands at z 415, seven metres apart: C1 at x 681, C10 at 716.
  const struct {
    Vector3 stand;
    bool c10Owned;
    const char* target;
    Vector3 targetAt;
    const char* text;
  } rows[] = {
      {{716, 2358, 428}, true, "C10", {716, 0, 415}, "Your nearest vehicle: 13 m"},
      {{681, 2358, 428}, true, "C1", {681, 0, 415}, "Your nearest vehicle: 13 m"},
      {{716, 2358, 428}, false, "C1", {681, 0, 415}, "Your nearest vehicle: 37 m"},
      {{660, 2358, 440}, false, "C1", {681, 0, 415}, "Your nearest vehicle: 33 m"},
  };
  Load();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.target);
    Prefs::SetInt("C10", row.c10Owned ? 1 : 0);
    StandAt(row.stand, 0);  // facing away: the arrow shows the way whatever the facing
    GameObject* arrow = Obj("VehicleGuideArrow");
    ASSERT_NE(arrow, nullptr);
    ASSERT_TRUE(arrow->activeInHierarchy());
    Vector3 feet = Walker()->transform.position();
    Vector3 way = Vector3(row.targetAt.x, 0, row.targetAt.z) - Vector3(feet.x, 0, feet.z);
    Vector3 points = arrow->transform.forward();
    float error = std::fabs(std::remainder(std::atan2(way.x, way.z) - std::atan2(points.x, points.z), 2 * Mathf::PI));
    EXPECT_LT(error * Mathf::Rad2Deg, 2.0f);
    Vector3 offset = arrow->transform.position() - feet;
    EXPECT_NEAR(Vector3(offset.x, 0, offset.z).magnitude(), 2.5f, 0.05f) << "on the ground in front of the feet";
    EXPECT_NEAR(offset.y, 0, 0.2f);
    EXPECT_GT(Vector3::Dot(Vector3(offset.x, 0, offset.z), way), 0) << "between the character and the vehicle";
    EXPECT_EQ(GuideText(), row.text);
  }
}

TEST_F(VehicleGuideTest, TheGuideGoesOnceThePlayerIsInAVehicle) {
  Load();
  StandAt({700, 2358, 428});
  EXPECT_TRUE(Shown("VehicleGuideArrow"));
  EXPECT_TRUE(Shown("Canvas/GuideHud"));
  DriveParked();
  EXPECT_FALSE(Shown("VehicleGuideArrow"));
  EXPECT_FALSE(Shown("Canvas/GuideHud"));
  Seconds(2);
  EXPECT_FALSE(Shown("VehicleGuideArrow")) << "and stays gone through the run";
  EXPECT_FALSE(Shown("Canvas/GuideHud"));
}

// Ramp 2 from its start to the choice of stunt vehicle, as the player meets it.
TEST_F(VehicleGuideTest, RampTwosStopsSayWhatToDoAndSetTheCharacterDownFacingTheVehicles) {
  Load({{"SelectedRamp", 2}, {"TotalRampsUnlocked", 2}});
  const Vector3 start = Walker()->transform.position();
  EXPECT_LT(FacingError(NearestParkedTo(start, "Ramps/Ramp2")), 20.0f) << "at the start";
  EXPECT_EQ(GuideText(), "Your nearest vehicle: 8 m");

  auto stop = [](const char* name, GameObject* vehicle) {
    Obj(std::string("Ramps/Ramp2/") + name)->GetComponent<InitTrigger>()->OnTriggerEnter(*vehicle->GetComponent<BoxCollider>());
  };
  auto instruction = [](const std::string& popup) {
    GameObject* g = Obj("Canvas/" + popup + "/Instruction");
    return g && g->activeInHierarchy() ? g->GetComponent<Text>()->text : "";
  };

  DriveParked("Ramps/Ramp2/Parked C1/C1");
  GameObject* first = CharInit::_inst->playerVehicle.get();
  ASSERT_NE(first, nullptr);
  stop("InitTrigger", first);
  EXPECT_TRUE(Shown("Canvas/InstPopUp"));
  EXPECT_EQ(instruction("InstPopUp"),
            "Press GET DOWN, then follow the green arrow to a vehicle with a green marker and press F or DRIVE");
  Obj("Canvas/InstPopUp/InstOkBtn")->GetComponent<Button>()->Press();
  Obj("Canvas/GetDownBtn")->GetComponent<Button>()->Press();
  Engine::Get().Step(2);
  Vector3 down = Walker()->transform.position();
  EXPECT_LT(FacingError(NearestParkedTo(down, "Ramps/Ramp2")), 20.0f) << "after getting down";
  EXPECT_TRUE(Shown("VehicleGuideArrow"));
  EXPECT_EQ(GuideText(), "Your nearest vehicle: 13 m") << "the other vehicle of the stage";

  // Walked back up to the stage's vehicle for the next drive.
  GameObject* parked = nullptr;
  for (GameObject* v : GameObject::FindAllByName("C1"))
    if (v->path() == "Ramps/Ramp2/Parked C1/C1" && v->activeInHierarchy()) parked = v;
  ASSERT_NE(parked, nullptr);
  StandAt(parked->transform.position() + Vector3(0, -parked->transform.localPosition.y, 3.1f));
  CharInit::_inst->StartDrivePress();
  Engine::Get().Step(2);
  GameObject* second = CharInit::_inst->playerVehicle.get();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  stop("InitTrigger2", second);
  Engine::Get().Step(2);
  Vector3 top = Walker()->transform.position();
  EXPECT_LT(top.y - 2358, 1.0f) << "on the top platform";
  EXPECT_LT(FacingError(NearestParkedTo(top, "VehicleClass1")), 20.0f) << "among the stunt vehicles";
  EXPECT_TRUE(Shown("VehicleClass1/Parked C1/OwnedBeacon"));
  EXPECT_FALSE(Shown("VehicleClass1/Parked C2/OwnedBeacon"));
  EXPECT_EQ(GuideText(), "Your nearest vehicle: 13 m");
  Seconds(2.1);
  EXPECT_TRUE(Shown("Canvas/ChooseCarPopUp"));
  EXPECT_EQ(instruction("ChooseCarPopUp"),
            "Your vehicles carry a green marker: follow the green arrow to one and press F or DRIVE");
}

}  // namespace
