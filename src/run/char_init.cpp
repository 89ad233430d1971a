#include "run/char_init.h"

#include "game_state/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_settings.h"
#include "run/driven_vehicle.h"
#include "run/enter_start_stunts.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/kerrow_enter_exit_player.h"
#include "run/r_vehicle_starter.h"

namespace {
// Scene arrays are indexed by a stored number minus one; a number the scene has no entry for
// shows nothing rather than something else.
GameObject* At(const std::vector<Ref<GameObject>>& list, int storedNumber, const char* what) {
  int i = storedNumber - 1;
  if (i < 0 || i >= int(list.size()) || !list[i]) {
    Log::Error(std::string("CharInit: no ") + what + " for " + std::to_string(storedNumber));
    return nullptr;
  }
  return list[i].get();
}
void Show(GameObject* g) {
  if (g) g->SetActive(true);
}
// Only a player who has been through the tutorial reaches this scene from the front end, so a
// store without the key (the scene opened directly) counts as done.
bool TutorialDone() { return Prefs::GetInt("IsTutorialDone", 1) == 1; }
}  // namespace

VehicleSettings& CharInit::Settings() {
  if (!settings_) settings_ = &VehicleSettings::Get();
  return *settings_;
}

void CharInit::Awake() {
  _inst = this;
  MultiplayerService::AddCallbacks(this);
  // A new run: the stunt of an earlier one (finished at the goal, or left) is over.
  EnterStartStunts::startedstunts = false;
}

void CharInit::OnDestroy() { MultiplayerService::RemoveCallbacks(this); }

void CharInit::Start() {
  Physics::gravity = {0, -9.81f, 0};
  if (!Prefs::HasKey("CharToInstPos")) Prefs::SetInt("CharToInstPos", 1);
  if (!TutorialDone()) return;
  // The choices the front end creates with 1 before it opens this scene.
  for (const char* key : {"SelectedRamp", "SelectedChar", "VehicleClassSelected", "TotalRampsUnlocked"})
    if (!Prefs::HasKey(key)) Prefs::SetInt(key, 1);
  // A count past the last ramp (left by an older build quitting on the level-clear popup) would
  // find no music: there are 18 ramps.
  if (Prefs::GetInt("TotalRampsUnlocked") > 18) {
    Log::Warning("CharInit: TotalRampsUnlocked " + std::to_string(Prefs::GetInt("TotalRampsUnlocked")) + " set back to 18");
    Prefs::SetInt("TotalRampsUnlocked", 18);
  }

  int ramp = Prefs::GetInt("SelectedRamp");
  int selectedChar = Prefs::GetInt("SelectedChar");
  if (GameObject* c = At(AllChars, selectedChar, "character")) {
    if (ramp == 2) {
      // Set down facing the vehicles parked beside the stand.
      if (CharPos) {
        c->transform.SetPosition(CharPos->transform.position());
        c->transform.SetRotation(Quaternion::Euler(0, CharPos->transform.eulerAngles().y, 0));
      }
    } else {
      int slot = Prefs::GetInt("CharToInstPos") - 1;
      if (slot >= 0 && slot < int(charPostoInst.size())) c->transform.localPosition = charPostoInst[slot];
      else Log::Error("CharInit: no start position " + std::to_string(slot + 1));
    }
  }
  // The class chosen in the front end only places the character; the first group is always parked.
  Prefs::SetInt("VehicleClassSelected", 1);
  int vehicleClass = Prefs::GetInt("VehicleClassSelected");

  if (Prefs::GetInt("isPlayingTempLevel") == 0) {
    Show(At(AllChars, selectedChar, "character"));
    Show(At(allPlayerControls, selectedChar, "player controls"));
    if (ramp != 2) Show(At(AllVehiclesClasses, vehicleClass, "vehicle group"));
    Show(At(Allramps, ramp, "ramp"));
    Show(At(allRampControls, ramp, "ramp controls"));
    return;
  }
  if (Prefs::GetInt("isPlayingTempLevel") != 1) return;
  Show(At(allAudios, Prefs::GetInt("TotalRampsUnlocked"), "music"));
  if (ramp != 2) Show(At(AllVehiclesClasses, vehicleClass, "vehicle group"));
  Show(At(allRampControls, ramp, "ramp controls"));
  Show(At(Allramps, ramp, "ramp"));
  if (ramp == 2) {
    // Ramp 2's try-out starts on foot, like a normal run.
    Show(At(AllChars, selectedChar, "character"));
    Show(At(allPlayerControls, selectedChar, "player controls"));
    return;
  }
  TryOutStart();
}

void CharInit::TryOutStart() {
  if (characterControls) characterControls->SetActive(false);
  RVehicleStarter* starter = RVehicleStarter::obj.get();
  if (!starter) {
    Log::Error("CharInit: the vehicle registry has not started");
    return;
  }
  if (starter->carcamera) starter->carcamera->SetActive(true);
  originalgo = starter->TemplateOf("C1");
  _selectedname = "C1";
  if (!originalgo) return;
  GameObject* spawned = Instantiate(*originalgo, RampTopStart(), originalgo->rotation);
  EquipDrivenVehicle(spawned);
  vh = spawned;
  Kerrow_EnterExitCar::PutPlayerInto(spawned, rootOfPlayer.get());
  // The selected character rides along hidden, so that getting out leaves someone who walks.
  if (rootOfPlayer && rootOfPlayer->parent())
    if (GameObject* rider = At(AllChars, Prefs::GetInt("SelectedChar"), "character")) rider->SetActive(true);
  if (spawned) GameManager::SelectedVehicle = spawned->name;
  if (starter->mobilecontrols) starter->mobilecontrols->SetActive(true);
  Settings().autoReset = true;
  starter->FollowVehicle(spawned);
  Invoke("MakePlayerCanvastrue", 0.5f);
}

void CharInit::MakePlayerCanvastrue() {
  if (playercanvas) playercanvas->SetActive(true);
}

void CharInit::StartDrivePress() {
  int multiplayer = Prefs::GetInt("IsPlayingMultiPlayerMode");
  if (multiplayer == 1) {
    connect();
    if (loadingObj) loadingObj->SetActive(true);
    return;
  }
  if (multiplayer != 0) return;
  if (Prefs::GetInt("IsTutorialDone", 1) == 0) {
    if (car1) car1->SetActive(false);
    if (controlsObj) controlsObj->SetActive(true);
    if (Component* tutorial = Registry::LiveInstance("TutorialManager")) Registry::CallByName(*tutorial, "MakecontrolsFalse");
  }
  if (Kerrow_EnterExitPlayer::inst) Kerrow_EnterExitPlayer::inst->StartDrivePress();
  if (TutorialDone()) Show(At(allAudios, Prefs::GetInt("TotalRampsUnlocked"), "music"));
}

void CharInit::connect() {
  // One press looks for one room; a second press (a double click) while it is on its way
  // would ask the room server twice.
  if (isConnecting) return;
  isConnecting = true;
  Log::Info("Looking for a race on " + MultiplayerService::ServerAddress());
  if (MultiplayerService::IsConnected()) MultiplayerService::JoinRandomRoom();
  else MultiplayerService::ConnectUsingSettings(buildVersion);
}

void CharInit::OnConnectedToMaster() {
  if (isConnecting) MultiplayerService::JoinRandomRoom();
}

void CharInit::OnJoinRandomFailed(const std::string&) { MultiplayerService::CreateRoom(maxPlayersPerRoom); }

void CharInit::OnJoinedRoom() {
  if (MultiplayerService::PlayerCount() == 2) Log::Info("maxplayers");
  MultiplayerService::LoadLevel("GameManagerMultiPlayer");
}

void CharInit::OnPlayerLeftRoom(int) { Log::Info("playerLeft"); }

void CharInit::OnDisconnected(const std::string& cause) {
  Log::Warning("CharInit: disconnected: " + cause);
  // Nothing is on its way any more: the drive button can be pressed again.
  isConnecting = false;
  if (loadingObj) loadingObj->SetActive(false);
}

static const bool registered = [] {
  Registry::Class<CharInit>("CharInit")
      .Static("_inst", &CharInit::_inst)
      .Static("_selectedname", &CharInit::_selectedname)
      .Field("startButton", &CharInit::startButton)
      .Field("characterControls", &CharInit::characterControls)
      .Field("AllChars", &CharInit::AllChars)
      .Field("AllVehiclesClasses", &CharInit::AllVehiclesClasses)
      .Field("Allramps", &CharInit::Allramps)
      .Field("allAudios", &CharInit::allAudios)
      .Field("allPlayerControls", &CharInit::allPlayerControls)
      .Field("allRampControls", &CharInit::allRampControls)
      .Field("car1", &CharInit::car1)
      .Field("controlsObj", &CharInit::controlsObj)
      .Field("rootOfPlayer", &CharInit::rootOfPlayer)
      .Field("playercanvas", &CharInit::playercanvas)
      .Field("charPostoInst", &CharInit::charPostoInst)
      .Field("CharPos", &CharInit::CharPos)
      .Field("playerVehicle", &CharInit::playerVehicle)
      .Field("vh", &CharInit::vh)
      .Field("maxPlayersPerRoom", &CharInit::maxPlayersPerRoom)
      .Field("buildVersion", &CharInit::buildVersion)
      .Field("isConnecting", &CharInit::isConnecting)
      .Field("loadingObj", &CharInit::loadingObj)
      .Op("MakePlayerCanvastrue", &CharInit::MakePlayerCanvastrue)
      .Op("StartDrivePress", &CharInit::StartDrivePress)
      .Op("connect", &CharInit::connect);
  return true;
}();
