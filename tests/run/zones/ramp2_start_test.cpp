// Ramp 2's start sequence: the first stop holds the vehicle until the player gets down, the
// stop after the second drive hands over to the choice of stunt vehicle.
#include <string>
#include <vector>

#include "platform/vehicle/vehicle_controller.h"
#include "run/init_trigger.h"
#include "run/kerrow_enter_exit_player.h"
#include "run/vehicle_templates.h"
#include "run/zones/zones_fixture.h"

namespace zones_test {
namespace {

// Plays the stages of ramp 2's start without driving the distance: Course builds the scene, Drive
// seats the player in C1 at a chosen stage, and Arrive reports the vehicle at a stop by calling
// its trigger handler. The stored StartInit carries the stage from one stop to the next, while
// each stop also keeps its own counter i. ExpectOnFootAt then checks the hand-over from vehicle to
// character. The engine must be stepped between leaving the vehicle and looking for it, because
// its removal shows only after a step.
class Ramp2StartTest : public ZonesFixture {
 protected:
  static GameObject* Hidden(const std::string& name, GameObject* parent = nullptr) {
    GameObject* obj = GameObject::Create(name, parent);
    obj->SetActive(false);
    return obj;
  }
  // Two stops, the characters and the stunt vehicles to choose from, and a real vehicle "C1"
  // for the player to drive.
  static void Course() {
    GameObject* canvas = Obj("Canvas");
    GameObject* getDown = Hidden("GetDownBtn", canvas);
    GameObject* onFoot = Hidden("CharacterControls", canvas);
    GameObject* instructions = Hidden("InstPopUp", canvas);
    GameObject* chooseCar = Hidden("ChooseCarPopUp", canvas);
    GameObject* level1 = Hidden("Level1");
    GameObject* characters = GameObject::Create("Characters");
    std::vector<Ref<GameObject>> chars;
    for (int n = 1; n <= 2; ++n) {
      GameObject* c = GameObject::Create("Char" + std::to_string(n), characters);
      c->tag = "MyChar";
      chars.emplace_back(c);
    }
    std::vector<Ref<GameObject>> positions;
    for (int n = 0; n < 2; ++n) {
      GameObject* p = GameObject::Create("CharPos" + std::to_string(n));
      // The two positions are (10, 0, 10) and (20, 0, 10), far enough apart to tell which stage
      // placed the character.
      p->transform.SetPosition({10.0f * (n + 1), 0, 10});
      positions.emplace_back(p);
    }
    // Created active, so finding them hidden after loading ramp 2 shows that the stops did it.
    std::vector<Ref<GameObject>> stuntVehicles = {GameObject::Create("Stunt1"), GameObject::Create("Stunt2")};
    for (const char* name : {"Stop1", "Stop2"}) {
      // The fifth letter of the name picks the place: Stop1 stands at x = 30 and Stop2 at x = 50.
      // Both are wired to the same objects.
      auto* stop = Zone(name, {name[4] == '1' ? 30.0f : 50.0f, 1.5f, 0})->AddComponent<InitTrigger>();
      stop->GetDownBtn = getDown;
      stop->Kerrow_Canvas = Obj("Kerrow_Canvas");
      stop->KerrowCamera = Obj("CarCameraRig");
      stop->CharacterControl = onFoot;
      stop->CharPos = positions;
      stop->AllChars = chars;
      stop->InstPopUp = instructions;
      stop->ChooseCarPopUp = chooseCar;
      stop->Level1 = level1;
      stop->AllVehicles = stuntVehicles;
    }
    GameObject* vehicle = GameObject::Create("C1");
    vehicle->transform.SetPosition({0, 0.5f, 20});
    VehicleTemplates::Build(*vehicle, VehicleSpec{});
  }

  // The scene on ramp 2 with the player driving C1, at the given stage.
  void Drive(int startInit, int ramp = 2) {
    // The stage is passed along with the load so that it is already stored when the scene's
    // components start.
    Load(Course, {{"SelectedRamp", ramp}, {"SelectedChar", 1}, {"StartInit", startInit}});
    Kerrow_EnterExitCar::PutPlayerInto(Obj("C1"), Obj("Char1"));
    Engine::Get().Step(1);
    vehicle = Obj("C1");
    ASSERT_EQ(VehicleDashboard::FindFirst()->vehicle->gameObject, vehicle);
    // The seated character is a child of the vehicle, so getting down has to detach it before the
    // vehicle goes; ExpectOnFootAt relies on finding it afterwards.
    ASSERT_EQ(Obj("Char1")->parent(), vehicle);
  }
  InitTrigger& Stop(const std::string& name) { return *Obj(name)->GetComponent<InitTrigger>(); }
  void Arrive(const std::string& stop) {
    // Both of the vehicle's colliders report the stop in the same step.
    Stop(stop).OnTriggerEnter(*vehicle->GetComponent<BoxCollider>());
    Stop(stop).OnTriggerEnter(*vehicle->transform.Find("Cabin")->gameObject()->GetComponent<BoxCollider>());
  }
  // The character is out of the vehicle, shown and standing at the stage's position.
  void ExpectOnFootAt(const std::string& position) {
    Engine::Get().Step(1);
    EXPECT_EQ(Obj("C1"), nullptr) << "the vehicle driven here is gone";
    GameObject* c = Obj("Char1");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Shown(c));
    EXPECT_LT(Vector3::Distance(c->transform.position(), Obj(position)->transform.position()), 1e-4f);
    EXPECT_TRUE(Shown("CharacterControls"));
    EXPECT_FALSE(Shown("GetDownBtn"));
    EXPECT_FALSE(Shown("Kerrow_Canvas"));
    EXPECT_FALSE(Shown("CarCameraRig"));
  }

  GameObject* vehicle = nullptr;
};

TEST_F(Ramp2StartTest, TheFirstStopHoldsTheVehicleAndGettingDownLeadsToTheSecondSpawnPoint) {
  Drive(/*startInit=*/0);
  Arrive("Stop1");
  EXPECT_TRUE(Shown("GetDownBtn"));
  EXPECT_TRUE(Shown("InstPopUp"));
  EXPECT_FALSE(Shown("Kerrow_Canvas"));
  EXPECT_EQ(vehicle->GetComponent<Rigidbody>()->constraints, RigidbodyConstraints::FreezePosition);
  EXPECT_FALSE(Stop("Stop1").GetComponent<BoxCollider>()->enabled()) << "each stop fires once";
  // Arriving at the first stop does not advance the stage; only getting down does.
  EXPECT_EQ(Prefs::GetInt("StartInit"), 0);

  Stop("Stop1").InstOkBtnClicked();
  EXPECT_FALSE(Shown("InstPopUp"));
  EXPECT_TRUE(Shown("Kerrow_Canvas"));
  EXPECT_TRUE(Shown("CarCameraRig"));

  Stop("Stop1").OnGetDownBtnClicked();
  EXPECT_EQ(Prefs::GetInt("StartInit"), 1);
  // The stage and the counter move from 0 to 1, but the character stands at CharPos0, the position
  // of the stage just finished.
  EXPECT_EQ(Stop("Stop1").i, 1);
  ExpectOnFootAt("CharPos0");
  // Built from the stage just stored, this is the place the next vehicle entry on ramp 2 is
  // measured from.
  EXPECT_EQ(Kerrow_EnterExitPlayer::SpawnPoint(2, Prefs::GetInt("StartInit")), Vector3(0, 2662.3f, 471.44f));
}

TEST_F(Ramp2StartTest, TheSecondStopSendsTheCharacterToChooseAStuntVehicle) {
  Drive(/*startInit=*/1);
  EXPECT_FALSE(Shown("Stunt1")) << "hidden on ramp 2 until this stop";
  Arrive("Stop2");
  // This stop advances the stage on arrival, with no button pressed. Counting the second report as
  // well would carry it past 2.
  EXPECT_EQ(Prefs::GetInt("StartInit"), 2) << "once, though both colliders reported the stop";
  EXPECT_EQ(Stop("Stop2").i, 1);
  EXPECT_TRUE(Shown("Level1"));
  EXPECT_TRUE(Shown("Stunt1"));
  EXPECT_TRUE(Shown("Stunt2"));
  ExpectOnFootAt("CharPos1");

  // Together with the next wait this brackets the two-second delay of the popup: absent at 1.9
  // seconds, present at 2.1.
  Seconds(1.9);
  EXPECT_FALSE(Shown("ChooseCarPopUp"));
  Seconds(0.2);
  EXPECT_TRUE(Shown("ChooseCarPopUp"));
  Stop("Stop2").CloseCarChoosePopUp();
  EXPECT_FALSE(Shown("ChooseCarPopUp"));
}

TEST_F(Ramp2StartTest, TheStuntVehiclesAreHiddenAtTheStartOnlyOnRamp2) {
  for (int ramp : {2, 3}) {
    SCOPED_TRACE(ramp);
    // Clears the previous round's scene and objects, so the ramp 3 round cannot find vehicles
    // hidden by ramp 2.
    Engine::Get().Reset();
    Drive(/*startInit=*/0, ramp);
    EXPECT_EQ(Shown("Stunt1"), ramp != 2);
    EXPECT_EQ(Shown("Stunt2"), ramp != 2);
  }
}

TEST_F(Ramp2StartTest, TheCharacterAndUntaggedObjectsPassTheStops) {
  Drive(/*startInit=*/1);
  // It carries the Player tag, so only its name can keep it from setting off the stop, while the
  // crate is turned away by its tag. Both lie at y = -100, clear of the stops, so the direct calls
  // are their only contact.
  GameObject* walker = Zone("Char1", {0, -100, 0}, {1, 1, 1}, "Player", false);  // named like the character
  GameObject* crate = Zone("Crate", {0, -100, 0}, {1, 1, 1}, "Untagged", false);
  for (GameObject* who : {walker, crate}) Stop("Stop2").OnTriggerEnter(*who->GetComponent<Collider>());
  // A stop that had accepted either object would have switched its collider off and been used up
  // before the vehicle came.
  EXPECT_TRUE(Stop("Stop2").GetComponent<BoxCollider>()->enabled());
  EXPECT_EQ(Prefs::GetInt("StartInit"), 1);
  EXPECT_NE(Obj("C1"), nullptr);
}

TEST_F(Ramp2StartTest, GettingDownTwiceWrapsTheStageCounter) {
  Drive(/*startInit=*/0);
  InitTrigger& stop = Stop("Stop1");
  stop.OnGetDownBtnClicked();
  EXPECT_EQ(Prefs::GetInt("StartInit"), 1);
  // Lets the removal of C1 take effect, so the second click finds no vehicle.
  Engine::Get().Step(1);
  stop.OnGetDownBtnClicked();  // with no vehicle left, only the counters move
  EXPECT_EQ(Prefs::GetInt("StartInit"), 2);
  // The counter goes 0, 1, 0 across the two positions, while the stored stage does not wrap and
  // goes 0, 1, 2.
  EXPECT_EQ(stop.i, 0);
}

}  // namespace
}  // namespace zones_test
