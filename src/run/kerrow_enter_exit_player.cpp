/*
 * Turns what the walking character faces into a drive. Update casts a ray, stores the vehicle part
 * it meets in hitObject and opens or closes the lock panel; the drive button or the enter key then
 * leads to StartDrivePress, which swaps the parked vehicle for a spawned copy and seats the player
 * in it. From then on vh marks the drive as started, which keeps the panel shut and limits the key
 * to re-entry. The template kept in originalgo lets ReplayDrive spawn the same vehicle later.
 */
#include "run/kerrow_enter_exit_player.h"

#include "game_state/game_constants.h"
#include "game_state/game_manager.h"
#include "game_state/purchase_checr.h"
#include "platform/character/third_person_controller.h"
#include "platform/core/game_object.h"
#include "platform/http/network_reachability.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"
#include "results/results_links.h"
#include "run/char_init.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/r_vehicle_starter.h"
#include "run/driven_vehicle.h"

VehicleSettings& Kerrow_EnterExitPlayer::Settings() {
  if (!settings_) settings_ = &VehicleSettings::Get();
  return *settings_;
}

// Ramp 2 has its own points for stages 0 and 1; its later stages and the other ramps share the
// ramp-top start.
Vector3 Kerrow_EnterExitPlayer::SpawnPoint(int selectedRamp, int startInit) {
  if (selectedRamp == 2 && startInit == 0) return {-445.5f, 2675, 473.44f};
  if (selectedRamp == 2 && startInit == 1) return {0, 2662.3f, 471.44f};
  return CharInit::RampTopStart();
}

void Kerrow_EnterExitPlayer::Awake() {
  inst = this;
  // The stage is a stored preference and would otherwise carry over from the last run, moving ramp
  // 2's first spawn point.
  Prefs::SetInt("StartInit", 0);
}

void Kerrow_EnterExitPlayer::Start() {
  // Without an assigned root, the topmost ancestor is used, so that the whole character is seated
  // and hidden, not just this object.
  if (!rootOfPlayer) {
    GameObject* root = gameObject;
    while (root->parent()) root = root->parent();
    rootOfPlayer = root;
  }
  // The character's own camera looks on until a drive starts and shows the registry's rig.
  if (VehicleCamera* cam = VehicleCamera::FindFirst()) cam->gameObject->SetActive(false);
  if (CharInit::_inst) {
    StartDriveBtn = CharInit::_inst->startButton;
    // The panel is taken to be the button's direct parent, so closing it hides the button too.
    if (StartDriveBtn) lockset = StartDriveBtn->parent();
  }
  // Strings are never null here, so a replay needs only the flag.
  if (GameManager::replay) ReplayDrive();
}

void Kerrow_EnterExitPlayer::OnEnable() {
  if (TPSCamera) TPSCamera->SetActive(true);
}

void Kerrow_EnterExitPlayer::OnDisable() {
  if (TPSCamera) TPSCamera->SetActive(false);
}

void Kerrow_EnterExitPlayer::Update() {
  // With the default rayHeight the ray starts 0.2 above the feet for FPS and 1.2 for TPS.
  Vector3 origin = transform().position() + Vector3::up() * (0.2f + (playerType == PlayerType::TPS ? rayHeight : 0.0f));
  RaycastHit probe;
  Kerrow_EnterExitCar* car = nullptr;
  if (Physics::Raycast(origin, transform().forward(), probe, maxRayDistance) && probe.collider)
    car = probe.collider->gameObject->GetComponentInParent<Kerrow_EnterExitCar>();
  // Looking away closes the panel and clears the name, and the key does nothing. hitObject keeps
  // the last vehicle part seen.
  if (!car) {
    CheckStatus(false, "");
    return;
  }
  hit = probe;
  hitObject = probe.gameObject();
  const std::string& name = car->gameObject->name;
  // Once the drive has started the lock panel stays closed: no second start from the ramp top.
  CheckStatus(!DriveStarted(), name);
  if (Input::GetKeyDown(Settings().enterExitKey) || Input::GetKeyDown("PadA")) EnterByKey();
}

// The enter/exit key is the drive button's key: it presses the button the lock panel offers, so
// both start the same drive (the copy at the ramp's start, the replay, the controls). Once the
// drive is on it only takes the player back into the vehicle of that drive.
void Kerrow_EnterExitPlayer::EnterByKey() {
  // A button that is missing or can't be pressed makes the key do nothing, so the key can't get
  // round the panel.
  if (!DriveStarted()) {
    Button* drive = StartDriveBtn ? StartDriveBtn->GetComponent<Button>() : nullptr;
    if (drive && drive->IsPressable()) drive->Press();
    return;
  }
  GameObject* driven = vh ? vh.get() : (CharInit::_inst ? CharInit::_inst->vh.get() : nullptr);
  auto* seat = hitObject ? hitObject->GetComponentInParent<Kerrow_EnterExitCar>() : nullptr;
  // The ray may have met any part of the vehicle, so the two sides are compared by controller:
  // upwards from the seat, downwards from the spawned copy. If neither has one the test passes,
  // but PutPlayerInto then does nothing.
  if (driven && seat && seat->gameObject->GetComponentInParent<VehicleController>() ==
                            driven->GetComponentInChildren<VehicleController>(true))
    Kerrow_EnterExitCar::PutPlayerInto(seat->gameObject, rootOfPlayer.get());
}

void Kerrow_EnterExitPlayer::CheckStatus(bool stat, const std::string& vvname) {
  // The old name and the old panel state must both be read before they are overwritten. Turning
  // from vehicle A straight to B keeps the panel open with a new name, so the lock is checked
  // again; staying on A doesn't repeat the check.
  bool otherVehicle = PurchaseChecr::vname != vvname;
  PurchaseChecr::vname = vvname;
  if (!lockset) return;
  bool wasOpen = lockset->activeSelf();
  lockset->SetActive(stat);
  // Opening the panel checks the lock; a panel that stays open checks it again for a new vehicle.
  if (stat && wasOpen && otherVehicle && PurchaseChecr::obj) PurchaseChecr::obj->CheckLock();
}

bool Kerrow_EnterExitPlayer::DriveStarted() const {
  // A drive may have been started here or by CharInit, so both references count.
  return vh || (CharInit::_inst && CharInit::_inst->vh);
}

void Kerrow_EnterExitPlayer::HideOnFootControls() {
  if (StartDriveBtn) StartDriveBtn->SetActive(false);
  if (auto* walker = GetComponent<ThirdPersonController>(); walker && walker->onFootControls)
    walker->onFootControls->SetActive(false);
}

void Kerrow_EnterExitPlayer::StartDrivePress() {
  GameObject* parked = hitObject.get();
  RVehicleStarter* starter = RVehicleStarter::obj.get();
  if (!parked || !starter) {
    Log::Error("Drive start without a vehicle ahead");
    return;
  }
  // The parent is hidden, not just the part the ray met. Hiding doesn't destroy the object, so its
  // name can still be read below.
  if (parked->parent()) parked->parent()->SetActive(false);
  Log::Info("Vehicle Name" + parked->name);
  if (starter->carcamera) starter->carcamera->SetActive(true);

  // The template is found by the name of the part that was hit, so that name must match one the
  // starter knows.
  auto tmpl = starter->TemplateOf(parked->name);
  if (!tmpl) return;
  _selectedname = parked->name;
  // Being static, this outlives the scene and is what ReplayDrive spawns.
  originalgo = tmpl;

  GameObject* copy = Instantiate(*tmpl, SpawnPoint(Prefs::GetInt("SelectedRamp"), Prefs::GetInt("StartInit")), tmpl->rotation);
  EquipDrivenVehicle(copy);
  // Set before the player is seated, so DriveStarted already holds when the character is hidden.
  vh = copy;
  if (CharInit::_inst) CharInit::_inst->playerVehicle = copy;
  Kerrow_EnterExitCar::PutPlayerInto(copy, rootOfPlayer.get());
  // The controller may sit on a child, so the recorded name can differ from that of the copy's
  // root.
  if (auto* controller = copy ? copy->GetComponentInChildren<VehicleController>(true) : nullptr)
    GameManager::SelectedVehicle = controller->gameObject->name;

  HideOnFootControls();
  if (lockset) lockset->SetActive(false);
  if (starter->mobilecontrols) starter->mobilecontrols->SetActive(true);
  Settings().autoReset = true;
  starter->FollowVehicle(copy);
}

void Kerrow_EnterExitPlayer::ReplayDrive() {
  Log::Info("Got in to replay drive");
  if (!originalgo) {
    Log::Error("No vehicle to replay");
    return;
  }
  // No position is passed here, unlike in StartDrivePress, so SpawnPoint and the stored stage play
  // no part in a replay.
  vh = Instantiate(*originalgo);
  EquipDrivenVehicle(vh.get());
  Kerrow_EnterExitCar::PutPlayerInto(vh.get(), rootOfPlayer.get());
  HideOnFootControls();
  Settings().autoReset = true;
}

void Kerrow_EnterExitPlayer::ShareFbPressUnlock() {
  // Offline, nothing is opened or stored, and the share button stays as it was.
  if (Network::Reachability() == NetworkReachability::NotReachable) {
    Log::Error("Check Your Internet...!");
    return;
  }
  ResultsLinks::OpenShareSheet(subject, body, GameConstants::FB_PACKAGENAME);
  // OffDelay is called by its name as a string, so renaming the method means changing this too.
  Invoke("OffDelay", 1.0f);
  Prefs::SetInt("SharedFB", 1);
}

void Kerrow_EnterExitPlayer::OffDelay() {
  // A second has passed since the press, so the panel's object may be gone by now.
  if (!PurchaseChecr::obj) return;
  if (PurchaseChecr::obj->sharebtn) PurchaseChecr::obj->sharebtn->SetActive(false);
  if (PurchaseChecr::obj->drivebutton) PurchaseChecr::obj->drivebutton->SetActive(true);
}

// The registered field "hit" is bound to hitObject, not to the raycast result of the same name.
static const bool registered = [] {
  Registry::Class<Kerrow_EnterExitPlayer>("Kerrow_EnterExitPlayer")
      .Static("inst", &Kerrow_EnterExitPlayer::inst)
      .Static("_selectedname", &Kerrow_EnterExitPlayer::_selectedname)
      .Static("subject", &Kerrow_EnterExitPlayer::subject)
      .Static("body", &Kerrow_EnterExitPlayer::body)
      .Field("playerType", &Kerrow_EnterExitPlayer::playerType)
      .Field("rootOfPlayer", &Kerrow_EnterExitPlayer::rootOfPlayer)
      .Field("maxRayDistance", &Kerrow_EnterExitPlayer::maxRayDistance)
      .Field("rayHeight", &Kerrow_EnterExitPlayer::rayHeight)
      .Field("TPSCamera", &Kerrow_EnterExitPlayer::TPSCamera)
      .Field("StartDriveBtn", &Kerrow_EnterExitPlayer::StartDriveBtn)
      .Field("lockset", &Kerrow_EnterExitPlayer::lockset)
      .Field("hit", &Kerrow_EnterExitPlayer::hitObject)
      .Field("vh", &Kerrow_EnterExitPlayer::vh)
      .Op("CheckStatus", &Kerrow_EnterExitPlayer::CheckStatus)
      .Op("StartDrivePress", &Kerrow_EnterExitPlayer::StartDrivePress)
      .Op("ReplayDrive", &Kerrow_EnterExitPlayer::ReplayDrive)
      .Op("ShareFbPressUnlock", &Kerrow_EnterExitPlayer::ShareFbPressUnlock)
      .Op("OffDelay", &Kerrow_EnterExitPlayer::OffDelay)
      .Op("shareFB", &Kerrow_EnterExitPlayer::shareFB);
  return true;
}();
