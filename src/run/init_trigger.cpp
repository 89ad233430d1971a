#include "run/init_trigger.h"

#include <string>

#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_dashboard.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/vehicle_guide.h"
#include "run/zone_support.h"

using ZoneSupport::Show;

void InitTrigger::Start() {
  // On ramp 2 the vehicles stay hidden until the stop made with StartInit at 1 shows them.
  if (Prefs::GetInt("SelectedRamp") == 2)
    for (auto& vehicle : AllVehicles) Show(vehicle, false);
}

void InitTrigger::OnTriggerEnter(Collider& other) {
  if (ZoneSupport::Spent(*this) || !ZoneSupport::Tagged(other, "Player")) return;
  // The character shares the vehicle's tag; only the vehicle stops here.
  if (GameObject* character = SelectedCharacter(); character && other.gameObject->name == character->name) return;

  if (Prefs::GetInt("StartInit") == 1) {
    if (Prefs::GetInt("SelectedRamp") == 2) Show(Level1, true);
    for (auto& vehicle : AllVehicles) Show(vehicle, true);
    // Must run before StartInit is raised: with 1 stored, the character goes to CharPos[1], and
    // only then does the stage become 2.
    StepOut();
    i += 1;
    Prefs::SetInt("StartInit", Prefs::GetInt("StartInit") + 1);
    // The method is named as text, so renaming it means changing this string and its Op entry as
    // well.
    Invoke("ChooseCar", 2.0f);
  } else {
    Show(GetDownBtn, true);
    Show(InstPopUp, true);
    Show(Kerrow_Canvas, false);
    // Held where it stopped, free to settle on its wheels, until the player gets down.
    if (GameObject* vehicle = DashboardVehicle())
      if (auto* rb = vehicle->GetComponent<Rigidbody>()) rb->constraints = RigidbodyConstraints::FreezePosition;
  }
  // Reached on both paths, so the zone works once. The character's early return above leaves it
  // unspent for the vehicle.
  ZoneSupport::Spend(*this);
}

// Brings the driving view back but leaves the vehicle's position frozen and the get-down button
// showing.
void InitTrigger::InstOkBtnClicked() {
  Show(InstPopUp, false);
  Show(Kerrow_Canvas, true);
  Show(KerrowCamera, true);
}

// The player leaves the vehicle at a stop: on foot again, the car gone, standing at the stage's place.
void InitTrigger::StepOut() {
  Show(GetDownBtn, false);
  Show(Kerrow_Canvas, false);
  Show(KerrowCamera, false);
  Show(CharacterControl, true);
  // The character leaves the vehicle here and is placed afterwards, so the stage's position
  // overrides wherever getting out left it.
  DestroyCar();
  MoveCharacterTo(Prefs::GetInt("StartInit"));
}

void InitTrigger::OnGetDownBtnClicked() {
  StepOut();
  i += 1;
  // Stores this trigger's own count instead of raising the stored one. From i = 0 a press stores 1
  // and keeps i at 1; the next stores 2 and takes i back to 0.
  Prefs::SetInt("StartInit", i);
  if (i > 1) i = 0;
}

void InitTrigger::CloseCarChoosePopUp() { Show(ChooseCarPopUp, false); }

void InitTrigger::ChooseCar() { Show(ChooseCarPopUp, true); }

void InitTrigger::DestroyCar() {
  GameObject* vehicle = DashboardVehicle();
  // With no driven vehicle there is nothing to destroy, and StepOut still goes on to place the
  // character.
  if (!vehicle) return;
  // The character rides inside as a child of the vehicle; it has to get out before the vehicle goes.
  for (auto* seat : vehicle->GetComponents<Kerrow_EnterExitCar>())
    if (seat->isPlayerIn) seat->GetOut();
  GameObject::Destroy(vehicle);
}

GameObject* InitTrigger::SelectedCharacter() const {
  // The stored number counts from 1, so 1 means AllChars[0], and a stored 0 gives -1, which is
  // logged and returned as null.
  int index = Prefs::GetInt("SelectedChar") - 1;
  if (index < 0 || index >= int(AllChars.size()) || !AllChars[index]) {
    Log::Error("InitTrigger: no character " + std::to_string(index + 1));
    return nullptr;
  }
  return AllChars[index].get();
}

// The vehicle the driving dashboard shows: the one being driven.
GameObject* InitTrigger::DashboardVehicle() const {
  // StepOut hides the canvas before DestroyCar gets here, so inactive children are searched too.
  // Without a dashboard there, the first one in the scene is used.
  VehicleDashboard* dash = Kerrow_Canvas ? Kerrow_Canvas->GetComponentInChildren<VehicleDashboard>(true) : nullptr;
  if (!dash) dash = VehicleDashboard::FindFirst();
  VehicleController* car = dash ? dash->vehicle.get() : nullptr;
  // Null when no dashboard or no vehicle is found; callers have to check.
  return car ? car->gameObject : nullptr;
}

void InitTrigger::MoveCharacterTo(int stage) const {
  GameObject* character = SelectedCharacter();
  if (!character) return;
  if (stage < 0 || stage >= int(CharPos.size()) || !CharPos[stage]) {
    Log::Error("InitTrigger: no character position " + std::to_string(stage));
    return;
  }
  // Upright and facing the way the stand faces: towards the vehicles to choose from.
  character->transform.SetPosition(CharPos[stage]->transform.position());
  character->transform.SetRotation(Quaternion::Euler(0, CharPos[stage]->transform.eulerAngles().y, 0));
  // The vehicle that stood nearest the stand may be the one just driven away.
  if (auto* guide = character->GetComponent<VehicleGuide>()) guide->FaceNearest();
}

static const bool registered = [] {
  Registry::Class<InitTrigger>("InitTrigger")
      .Field("GetDownBtn", &InitTrigger::GetDownBtn)
      .Field("Kerrow_Canvas", &InitTrigger::Kerrow_Canvas)
      .Field("KerrowCamera", &InitTrigger::KerrowCamera)
      .Field("CharacterControl", &InitTrigger::CharacterControl)
      .Field("CharPos", &InitTrigger::CharPos)
      .Field("AllChars", &InitTrigger::AllChars)
      .Field("InstPopUp", &InitTrigger::InstPopUp)
      .Field("ChooseCarPopUp", &InitTrigger::ChooseCarPopUp)
      .Field("Level1", &InitTrigger::Level1)
      .Field("Level2", &InitTrigger::Level2)
      .Field("Level3", &InitTrigger::Level3)
      .Field("Level4", &InitTrigger::Level4)
      .Field("AllVehicles", &InitTrigger::AllVehicles)
      .Field("i", &InitTrigger::i)
      .Op("OnGetDownBtnClicked", &InitTrigger::OnGetDownBtnClicked)
      .Op("InstOkBtnClicked", &InitTrigger::InstOkBtnClicked)
      .Op("CloseCarChoosePopUp", &InitTrigger::CloseCarChoosePopUp)
      .Op("DestroyCar", &InitTrigger::DestroyCar)
      .Op("ChooseCar", &InitTrigger::ChooseCar);
  return true;
}();
