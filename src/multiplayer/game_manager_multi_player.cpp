/*
 * Takes a networked race from the filled room to the result page. Start spawns this client's
 * vehicle, and the service calls back into BuildCopy to make it; the client that finds the room
 * full closes it and sends StartCountDown. From there timed steps lead through ShowStartSignal to
 * BeginRace, which hands over the controls. RaceDecided picks the page, and ShowResult takes the
 * controls back and leaves the room. The flags countdownStarted and raceDecided let each stage
 * happen once even if its call is repeated.
 */
#include "multiplayer/game_manager_multi_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "multiplayer/multi_player_vehicle.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/multiplayer/network_view.h"
#include "platform/physics/rigidbody.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/storage/prefs.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/kerrow_enter_exit_car.h"
#include "services/plugin_manager.h"

namespace {
// References the scene leaves unset are passed over, so callers need no check of their own.
void Show(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}

// "Race pose: own 677.00 2358.34 471.80 heading 0.0 at 81234.567": a vehicle's position, its
// heading (degrees from +z, positive towards +x) and the network-clock time the pose stands for;
// the other player's copy adds "ahead 0.120" while it is drawn past the newest state it has.
std::string PoseLine(const char* who, const Transform& t, double at, double ahead = 0) {
  Vector3 p = t.position(), f = t.forward();
  // The x component comes first so that 0 lies along +z: a forward of (0, 0, 1) gives 0 degrees
  // and (1, 0, 0) gives 90.
  float heading = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
  if (std::fabs(heading) < 0.05f) heading = 0;  // no "-0.0" for a car facing straight down the ramp
  char line[160];
  int n = std::snprintf(line, sizeof line, "Race pose: %s %.2f %.2f %.2f heading %.1f at %.3f", who, p.x, p.y, p.z, heading, at);
  // snprintf returns the length it wanted, which may exceed the buffer. Without the test against
  // the size, line + n could point past the end and the remaining size would wrap round.
  if (ahead > 0 && n > 0 && n < int(sizeof line)) std::snprintf(line + n, sizeof line - n, " ahead %.3f", ahead);
  return line;
}
}  // namespace

// The factory and the RPC have to be in place before Start, which spawns through the one and may
// send the other.
void GameManagerMultiPlayer::Awake() {
  inst = this;
  MultiplayerService::AddCallbacks(this);
  MultiplayerService::SetTemplateFactory(
      [this](const std::string& name, const Vector3& p, const Quaternion& r, bool mine) { return BuildCopy(name, p, r, mine); });
  auto* view = gameObject->GetComponent<NetworkView>();
  if (!view) view = gameObject->AddComponent<NetworkView>();
  // The view carries a fixed ID, so that the call sent by one client finds the same object on the
  // other.
  view->SetViewID(kSceneViewID);
  view->RegisterRpc("StartCountDown", [this](const std::vector<float>&, int) { StartCountDown(); });
}

// The service holds this pointer, and the factory captures it as well; leaving either behind would
// have the service call into a destroyed component.
void GameManagerMultiPlayer::OnDestroy() {
  MultiplayerService::RemoveCallbacks(this);
  MultiplayerService::SetTemplateFactory(nullptr);
}

void GameManagerMultiPlayer::Start() {
  inst = this;
  Show(drivingControls, false);
  // The stored number counts from 1, while the vehicle list is indexed from 0. GameManager writes
  // 1 to 11 here, so a scene with a shorter list falls back to the first vehicle.
  int v = Prefs::GetInt("multiPlayerSelectedVehicle", 1);
  if (v < 1 || v > int(raceableVehicles.size())) {
    Log::Error("GameManagerMultiPlayer: no raceable vehicle " + std::to_string(v) + ", racing the first");
    v = 1;
  }
  // The player count, this client included, picks the start place: the first to arrive gets
  // spawnpoints[0], the second spawnpoints[1].
  int k = MultiplayerService::PlayerCount();
  // The range tests on k must come before spawnpoints[k - 1] is read, and the empty list is ruled
  // out before raceableVehicles[v - 1] is used below.
  if (!MultiplayerService::InRoom() || k < 1 || k > int(spawnpoints.size()) || !spawnpoints[k - 1] || raceableVehicles.empty()) {
    Log::Error("GameManagerMultiPlayer: the race scene opened outside a room");
    return;
  }
  Transform& spawn = spawnpoints[k - 1]->transform;
  // Kept for PutBackAtStart, which returns a fallen vehicle to this pose.
  startPosition_ = spawn.position();
  startRotation_ = spawn.rotation();
  // The vehicle is requested by name, and BuildCopy looks that name up in raceableVehicles, so the
  // lists of both clients need matching names.
  playObjRef = MultiplayerService::Instantiate(raceableVehicles[v - 1]->name, spawn.position(), spawn.rotation(), 0);
  if (MultiplayerService::IsMasterClient()) Show(waitingForAnotherPlayer, true);

  // Decided by the count seen at this moment. Should both clients see a full room, the second
  // StartCountDown is swallowed by countdownStarted.
  if (k >= kPlayersPerRace) {
    // The room is full: nobody else may come in while the race runs.
    Log::Info("maxplayers");
    MultiplayerService::SetRoomOpenAndVisible(false, false);
    if (auto* view = gameObject->GetComponent<NetworkView>()) view->RPC("StartCountDown");
    GameAnalytics::NewDesignEvent("MULTIPLAYER:MultiplayerStarted");
  }
}

// Makes the local vehicle and the opponent's alike from the same templates; isMine decides whether
// the copy keeps its controller and its physics. A name that is not in the list gives null.
GameObject* GameManagerMultiPlayer::BuildCopy(const std::string& name, const Vector3& position, const Quaternion& rotation,
                                              bool isMine) {
  auto it = std::find_if(raceableVehicles.begin(), raceableVehicles.end(), [&](auto& t) { return t && t->name == name; });
  if (it == raceableVehicles.end()) return nullptr;
  GameObject* copy = Instantiate(**it, position, rotation);
  if (!copy) return nullptr;
  copy->AddComponent<MultiPlayerVehicle>();
  // A race has no getting in or out: the player is at the wheel from the start, and the run's
  // enter/exit script would take the controls back every frame for want of a rider.
  if (auto* enterExit = copy->GetComponent<Kerrow_EnterExitCar>()) GameObject::Destroy(enterExit);
  if (!isMine) {
    opponent = copy;
    copy->name = name + " Opponent";
    // The other player's copy follows its states only: no engine, no body of its own.
    if (auto* c = copy->GetComponent<VehicleController>()) c->SetEnabled(false);
    // A dynamic body would be pulled by gravity and contacts between the received states and drift
    // away from them.
    if (auto* rb = copy->GetComponent<Rigidbody>()) rb->isKinematic = true;
  }
  return copy;
}

void GameManagerMultiPlayer::Update() {
  // Read only inside a room, so the last score survives once ShowResult has left it.
  if (MultiplayerService::InRoom()) localScore = MultiplayerService::GetScore(MultiplayerService::LocalActor());
  double now = MultiplayerService::Clock();
  if (racing_ && now >= nextPoseLog_) {
    // Counted from now rather than from the previous due time, so a long stall is followed by one
    // line and not a burst of them.
    nextPoseLog_ = now + kPoseLogInterval;
    LogPoses(now);
  }
}

void GameManagerMultiPlayer::LogPoses(double now) {
  if (playObjRef) Log::Info(PoseLine("own", playObjRef->transform, now));
  if (!opponent) return;
  auto* sync = opponent->GetComponent<NetworkTransformSync>();
  // The opponent's line carries the time its drawn pose stands for, not the current time, so it
  // can be compared with the "own" line in the other client's log. Nothing is logged until that
  // time is above 0.
  if (sync && sync->shownAt() > 0) Log::Info(PoseLine("other", opponent->transform, sync->shownAt(), sync->shownAhead()));
}

void GameManagerMultiPlayer::StartCountDown() {
  // Both clients run it from the same call; a repeated call changes nothing.
  if (countdownStarted) return;
  countdownStarted = true;
  // The signal appears 0.75 s after the call and the race begins 0.5 s later, so the controls
  // arrive after 1.25 s. Each client measures this from the moment it runs the call itself.
  Invoke("ShowStartSignal", 0.75f, [this] { ShowStartSignal(); });
}

void GameManagerMultiPlayer::ShowStartSignal() {
  Show(waitingForAnotherPlayer, false);
  Show(startGameMultiplayer, true);
  Invoke("BeginRace", 0.5f, [this] { BeginRace(); });
}

void GameManagerMultiPlayer::BeginRace() {
  Show(startGameMultiplayer, false);
  // The race can be decided while the countdown is still running. The start signal is hidden all
  // the same, but the controls must stay off because the result page is already up.
  if (raceDecided) return;
  Show(drivingControls, true);
  racing_ = true;
  GameObject* own = playObjRef.get();
  if (!own) return;
  auto* controller = own->GetComponent<VehicleController>();
  if (controller) {
    controller->SetCanControl(true);
    controller->StartEngine();
  }
  if (followCamera) {
    followCamera->SetActive(true);
    if (auto* cam = followCamera->GetComponent<VehicleCamera>()) {
      cam->ChangeCamera(VehicleCameraMode::Chase);
      cam->SetTarget(controller);
    }
  }
}

// Only the first decision counts, so a client that has won cannot be turned into the loser by a
// later call, nor score twice.
void GameManagerMultiPlayer::RaceDecided(bool ownVehicleTookTheGoal) {
  if (raceDecided) return;
  raceDecided = true;
  if (ownVehicleTookTheGoal) {
    // The point is added and read back before ShowLC, because showing the result leaves the room
    // and Update then stops refreshing localScore.
    MultiplayerService::AddScore(1);
    localScore = MultiplayerService::GetScore(MultiplayerService::LocalActor());
    ShowLC();
  } else {
    ShowLF();
  }
}

// The pose is this client's own start, so the vehicle passed in has to be the local one; the
// opponent started elsewhere.
void GameManagerMultiPlayer::PutBackAtStart(GameObject& vehicle) {
  Log::Info("Race: " + vehicle.name + " fell off the ramp and starts again");
  vehicle.transform.SetPosition(startPosition_);
  vehicle.transform.SetRotation(startRotation_);
  if (auto* rb = vehicle.GetComponent<Rigidbody>()) {
    // Without this the vehicle would keep the speed and spin of its fall after the move.
    rb->SetVelocity({0, 0, 0});
    rb->SetAngularVelocity({0, 0, 0});
  }
  // Announced last, when pose and speeds are final.
  Engine::Get().NotifyTeleported(vehicle);
}

// Null before the vehicle is spawned, after it is destroyed, or when it has no controller.
VehicleController* GameManagerMultiPlayer::OwnController() const {
  GameObject* own = playObjRef.get();
  return own ? own->GetComponent<VehicleController>() : nullptr;
}

bool GameManagerMultiPlayer::ownCarDriven() const {
  VehicleController* controller = OwnController();
  return controller && controller->canControl();
}

// ShowLC and ShowLF can also be called by name through the registry. Such a call bypasses
// RaceDecided, so it neither sets raceDecided nor adds a score.
void GameManagerMultiPlayer::ShowLC() { ShowResult(lcobj, true); }
void GameManagerMultiPlayer::ShowLF() { ShowResult(lfObj, false); }

void GameManagerMultiPlayer::ShowResult(const Ref<GameObject>& page, bool won) {
  // Ends the pose log in Update.
  racing_ = false;
  Show(page, true);
  Show(drivingControls, false);
  // Nobody drives behind the result: the own car's engine falls silent.
  if (VehicleController* controller = OwnController()) controller->SetCanControl(false);
  MultiplayerService::LeaveRoom();
  // Clears the stored mode flag as soon as the result shows, not when the player leaves the page.
  Prefs::SetInt("IsPlayingMultiPlayerMode", 0);
  if (PluginManager::Instance) {
    if (won) PluginManager::Instance->ShowLevelCompletedInterstitialAd();
    else PluginManager::Instance->ShowLevelFailedInterstitialAd();
  }
  GameAnalytics::NewDesignEvent(won ? "MULTIPLAYER:MultiplayerCompleted" : "MULTIPLAYER:MultiplayerFailed");
}

void GameManagerMultiPlayer::Toast(const std::string& text) {
  if (PluginManager::Instance) PluginManager::Instance->ShowToast(text);
  else Log::Error("GameManagerMultiPlayer: no services layer for the toast " + text);
}

void GameManagerMultiPlayer::OnPlayerEnteredRoom(int) { Log::Info("Other player arrived"); }

// A departure does not decide the race: the remaining player gets a message and can still drive to
// the goal.
void GameManagerMultiPlayer::OnPlayerLeftRoom(int) {
  Log::Info("playerLeft");
  Toast("One of the player has left the game");
}

void GameManagerMultiPlayer::OnDisconnected(const std::string&) { Toast("One of the player has left the game"); }

// The variable exists only so that its initialiser runs and registers the class. The strings are
// the names by which fields and operations are reached, so renaming a member in C++ leaves them as
// they are.
static const bool registered = [] {
  Registry::Class<GameManagerMultiPlayer>("GameManagerMultiPlayer")
      .Static("inst", &GameManagerMultiPlayer::inst)
      .Field("spawnpoints", &GameManagerMultiPlayer::spawnpoints)
      .Field("playObjRef", &GameManagerMultiPlayer::playObjRef)
      .Field("opponent", &GameManagerMultiPlayer::opponent)
      .Field("drivingControls", &GameManagerMultiPlayer::drivingControls)
      .Field("followCamera", &GameManagerMultiPlayer::followCamera)
      .Field("waitingForAnotherPlayer", &GameManagerMultiPlayer::waitingForAnotherPlayer)
      .Field("startGameMultiplayer", &GameManagerMultiPlayer::startGameMultiplayer)
      .Field("lcobj", &GameManagerMultiPlayer::lcobj)
      .Field("lfObj", &GameManagerMultiPlayer::lfObj)
      .Field("countdownStarted", &GameManagerMultiPlayer::countdownStarted)
      .Field("raceDecided", &GameManagerMultiPlayer::raceDecided)
      .Field("localScore", &GameManagerMultiPlayer::localScore)
      .Op("StartCountDown", &GameManagerMultiPlayer::StartCountDown)
      .Op("ShowLC", &GameManagerMultiPlayer::ShowLC)
      .Op("ShowLF", &GameManagerMultiPlayer::ShowLF)
      .Op("ownCarDriven", &GameManagerMultiPlayer::ownCarDriven);
  return true;
}();
