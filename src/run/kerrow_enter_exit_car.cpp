#include "run/kerrow_enter_exit_car.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "game_state/game_manager.h"
#include "platform/replay/run_tap.h"
#include "platform/storage/data_folder.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_dashboard.h"
#include "platform/vehicle/vehicle_settings.h"
#include "results/level_complete.h"
#include "run/enter_start_stunts.h"
#include "run/pause_g_handler.h"
#include "run/r_vehicle_starter.h"
#include "run/run_outcome.h"

namespace {
// A vehicle at rest moves slower than this, well under a walking pace (metres per second)...
constexpr float kRestSpeed = 0.5f;
// ...turns slower than this (degrees per second)...
constexpr float kRestTurn = 30.0f;
// ...and has done so for this long (seconds of game time): hanging for a frame at the top of a
// jump, or settling on the suspension after the landing, is no rest.
constexpr float kRestTime = 1.0f;

void Show(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}

// The on-foot controls (and their pause button) make way for the driving ones, as the run's
// pause menu knows them.
void ShowOnFootControls(bool on) {
  // The pause menu is looked up on the object that carries the results script; where either is
  // absent the on-foot controls stay as they are.
  PauseGHandler* menu = LevelComplete::obj ? LevelComplete::obj->GetComponent<PauseGHandler>() : nullptr;
  if (menu) Show(menu->CharControl, on);
}
}  // namespace

VehicleSettings& Kerrow_EnterExitCar::Settings() {
  // Fetched on first use and kept, since Update asks for it every frame.
  if (!settings_) settings_ = &VehicleSettings::Get();
  return *settings_;
}

void Kerrow_EnterExitCar::Awake() {
  carController = GetComponent<VehicleController>();
  if (auto* d = VehicleDashboard::FindFirst()) dashboard = d->gameObject;
  if (!getOutPosition) {
    GameObject* out = GameObject::Create("Get Out Position", gameObject);
    out->transform.localPosition = {-1.5f, 0, 0};
    out->transform.localRotation = Quaternion::identity();
    getOutPosition = out;
  }
  prepos = transform().position();
  prerot_ = transform().rotation();
  body_ = GetComponent<Rigidbody>();
  if (GameObject* lightObj = GameObject::FindWithTag("ShadowLight"))
    if (auto* light = lightObj->GetComponent<Light>()) {
      ShadowLight = light;
      light->shadows = true;
    }
}

void Kerrow_EnterExitCar::Start() {
  FILEPATH = DataFolder::Path() + "/screenshot.jpg";
  // A replayed run puts the player into the vehicle as it starts, so its dashboard is left
  // showing.
  if (!GameManager::replay) StartCoroutine(HideDashboardAtEndOfFrame());
  obj = this;
}

Routine Kerrow_EnterExitCar::HideDashboardAtEndOfFrame() {
  co_await WaitForEndOfFrame();
  Show(dashboard, false);
}

void Kerrow_EnterExitCar::Act(GameObject* who) { StartCoroutine(EnterRoutine(Ref<GameObject>(who))); }

Routine Kerrow_EnterExitCar::EnterRoutine(Ref<GameObject> who) {
  player = who;
  // A second entry is refused while the player is in or the wait after an entry still runs.
  if (opened || temp) co_return;
  GetIn();
  // Update ignores the exit key while this is set, so the press that got the player in cannot let
  // them out again at once. With the default wait of 1 second, a press after 0.4 seconds does
  // nothing and one after 1.2 seconds lets the player out.
  temp = true;
  opened = true;
  co_await WaitForSeconds(waitTime);
  temp = false;
}

void Kerrow_EnterExitCar::PutPlayerInto(GameObject* vehicle, GameObject* who) {
  VehicleController* controller = vehicle ? vehicle->GetComponentInParent<VehicleController>() : nullptr;
  if (!controller) return;
  for (auto* car : controller->gameObject->GetComponents<Kerrow_EnterExitCar>()) car->Act(who);
}

void Kerrow_EnterExitCar::GetIn() {
  // From here Update stops switching the vehicle's controls off, and CheckComplete may judge its
  // movement once the stunt has started.
  isPlayerIn = true;
  // No pause over a results screen.
  if (LevelComplete::obj && !RunOutcome::Decided()) Show(LevelComplete::obj->pausebtn, true);
  ShowOnFootControls(false);
  if (ShadowLight) ShadowLight->shadows = false;

  // The run's own camera rig replaces the one set on this vehicle; without a starter the vehicle's
  // own setting is used.
  if (RVehicleStarter::obj) carCamera = RVehicleStarter::obj->carcamera;
  Show(carCamera, true);
  if (carCamera)
    if (auto* cam = carCamera->GetComponent<VehicleCamera>()) {
      cam->ChangeCamera(VehicleCameraMode::Chase);
      cam->SetTarget(carController.get());
    }

  if (GameObject* p = player.get()) {
    p->transform.SetParent(&transform(), false);
    p->transform.localPosition = Vector3::zero();
    p->transform.localRotation = Quaternion::identity();
    p->SetActive(false);
  }
  if (carController) carController->SetCanControl(true);
  if (dashboard) {
    dashboard->SetActive(true);
    if (auto* d = dashboard->GetComponent<VehicleDashboard>()) d->SetVehicle(carController.get());
  }
  // The engine may still be running from an earlier drive, because GetOut leaves it on when
  // keepEnginesAlive is set.
  if (carController && !carController->engineRunning()) carController->StartEngine();
  // A desktop pointer is never captured while driving, so there is nothing to unlock.
}

void Kerrow_EnterExitCar::GetOut() {
  isPlayerIn = false;
  if (LevelComplete::obj) Show(LevelComplete::obj->pausebtn, false);
  // After the run has been decided the walking controls stay hidden, so they do not come up
  // together with a results screen.
  ShowOnFootControls(!RunOutcome::Decided());
  if (ShadowLight) ShadowLight->shadows = true;

  if (GameObject* p = player.get()) {
    // Detached before it is placed, so the character no longer travels with the vehicle.
    p->transform.SetParent(nullptr);
    if (getOutPosition) {
      p->transform.SetPosition(getOutPosition->transform.position());
      // Only the yaw is taken over, so the character stands upright: an exit point pitched by 20
      // degrees with a yaw of 30 gives a rotation of (0, 30, 0).
      p->transform.SetRotation(Quaternion::Euler(0, getOutPosition->transform.eulerAngles().y, 0));
    }
  }
  Show(carCamera, false);
  // Showing the character runs OnEnable of its Kerrow_EnterExitPlayer, which brings the walking
  // camera back after the vehicle's camera has gone.
  Show(player, true);
  if (carController) {
    carController->SetCanControl(false);
    if (!Settings().keepEnginesAlive) carController->KillEngine();
  }
  Show(dashboard, false);
}

void Kerrow_EnterExitCar::GetOutByKey() {
  if (!opened || temp) return;
  GetOut();
  temp = false;
  opened = false;
}

void Kerrow_EnterExitCar::Update() {
  if (opened && !temp && (Input::GetKeyDown(Settings().enterExitKey) || Input::GetKeyDown("PadA"))) {
    RunTap::Event("GetOut");
    GetOutByKey();
  }
  if (!isPlayerIn && carController) carController->SetCanControl(false);
  CheckComplete();
}

void Kerrow_EnterExitCar::CheckComplete() {
  Vector3 pos;
  Quaternion rot;
  transform().GetPositionAndRotation(pos, rot);
  float dt = Time::deltaTime;
  if (!EnterStartStunts::startedstunts || !isPlayerIn) {
    restingFor_ = 0;
  } else if (dt > 0) {
    // A paused game is not a vehicle at rest: only frames in which game time runs count, and a
    // pause neither adds to the rest nor breaks it.
    bool still = Vector3::Distance(pos, prepos) < kRestSpeed * dt && Quaternion::Angle(prerot_, rot) < kRestTurn * dt;
    restingFor_ = still && OnSurface() ? restingFor_ + dt : 0;
    if (!stundcompleted && restingFor_ >= kRestTime) {
      stundcompleted = true;
      Complete();
      Invoke("Complete", 1.0f);
    }
  }
  prepos = pos;
  prerot_ = rot;
}

// On its wheels, or its body (on its roof, its side) against the ground or anything else solid.
// In the air it is never at rest, however slowly it moves at the top of a jump.
bool Kerrow_EnterExitCar::OnSurface() {
  if (carController && carController->groundedWheels() > 0) return true;
  if (!body_) body_ = GetComponent<Rigidbody>();
  return body_ && body_->IsTouching();
}

void Kerrow_EnterExitCar::Complete() {
  if (alreadyShownLevelComplete) return;
  // A run that the goal or a fail zone has already ended has its screen; a car coming to rest
  // in the goal must not open the classic page and pay a second time.
  if (RunOutcome::Decided()) {
    Log::Info("Stunt completion ignored: the run has already ended");
    return;
  }
  if (LevelComplete::obj) LevelComplete::obj->ShowLCPage();
  Log::Info("Stund Completed success..");
  // Set even when there was no results script to show a page, so the completion is handled once
  // per vehicle.
  alreadyShownLevelComplete = true;
}

Routine Kerrow_EnterExitCar::DamageScreenShot() {
  if (Once) co_return;
  // An older picture is removed first, so a shot from an earlier run cannot be taken for the new
  // one.
  std::remove(FILEPATH.c_str());
  ScreenCapture::CaptureScreenshot(FILEPATH);
  co_await WaitForSeconds(1.0f);
  std::ifstream in(FILEPATH, std::ios::binary);
  std::vector<char> picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Once = true;
}

// Runs during static initialization and makes the class reachable by name. The strings are the
// lookup keys, so renaming a member in C++ must leave them unchanged.
static const bool registered = [] {
  Registry::Class<Kerrow_EnterExitCar>("Kerrow_EnterExitCar")
      .Static("obj", &Kerrow_EnterExitCar::obj)
      .Static("FILEPATH", &Kerrow_EnterExitCar::FILEPATH)
      .Field("carController", &Kerrow_EnterExitCar::carController)
      .Field("carCamera", &Kerrow_EnterExitCar::carCamera)
      .Field("player", &Kerrow_EnterExitCar::player)
      .Field("dashboard", &Kerrow_EnterExitCar::dashboard)
      .Field("ShadowLight", &Kerrow_EnterExitCar::ShadowLight)
      .Field("getOutPosition", &Kerrow_EnterExitCar::getOutPosition)
      .Field("isPlayerIn", &Kerrow_EnterExitCar::isPlayerIn)
      .Field("opened", &Kerrow_EnterExitCar::opened)
      .Field("waitTime", &Kerrow_EnterExitCar::waitTime)
      .Field("temp", &Kerrow_EnterExitCar::temp)
      .Field("alreadyShownLevelComplete", &Kerrow_EnterExitCar::alreadyShownLevelComplete)
      .Field("prepos", &Kerrow_EnterExitCar::prepos)
      .Field("stundcompleted", &Kerrow_EnterExitCar::stundcompleted)
      .Field("Once", &Kerrow_EnterExitCar::Once)
      .Op("Act", &Kerrow_EnterExitCar::Act)
      .Op("GetIn", &Kerrow_EnterExitCar::GetIn)
      .Op("GetOut", &Kerrow_EnterExitCar::GetOut)
      .Op("CheckComplete", &Kerrow_EnterExitCar::CheckComplete)
      .Op("Complete", &Kerrow_EnterExitCar::Complete)
      .RawOp("DamageScreenShot", false, [](Component* c, const Value::List&, Value&, std::string&) {
        // The method returns a Routine that has to be handed to StartCoroutine to get past its
        // wait, hence the raw operation. It reports success once the routine is started, not when
        // it ends.
        auto* self = static_cast<Kerrow_EnterExitCar*>(c);
        self->StartCoroutine(self->DamageScreenShot());
        return true;
      });
  return true;
}();
