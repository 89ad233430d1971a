#pragma once
// The race scene's controller: spawns this player's vehicle at the spawn point of its place in
// the room, keeps the first player waiting until the second arrives, runs the start sequence on
// both when the second player's scene is up, and opens the win or lose page once the race is
// decided.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/multiplayer/multiplayer_service.h"
#include "platform/vehicle/object_template.h"

class GameObject;
class NetworkView;
class VehicleController;

class GameManagerMultiPlayer : public Component, public MultiplayerCallbacks {
 public:
  static inline Ref<GameManagerMultiPlayer> inst;

  std::vector<std::shared_ptr<const ObjectTemplate>> raceableVehicles;
  std::vector<Ref<GameObject>> spawnpoints;
  Ref<GameObject> playObjRef;
  Ref<GameObject> opponent;  // the other player's copy, once it has come
  Ref<GameObject> drivingControls;
  Ref<GameObject> followCamera;
  Ref<GameObject> waitingForAnotherPlayer;
  Ref<GameObject> startGameMultiplayer;
  Ref<GameObject> lcobj;
  Ref<GameObject> lfObj;
  bool countdownStarted = false;
  bool raceDecided = false;
  int localScore = 0;  // this player's score in the room, as the room last told it

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void StartCountDown();
  void ShowLC();
  void ShowLF();
  // Whether the own car answers the controls (while the race is on).
  bool ownCarDriven() const;
  // The first goal entry of the room reached this client: its own vehicle's wins the race.
  void RaceDecided(bool ownVehicleTookTheGoal);
  // This player's vehicle fell off the ramp: back to its spawn point, upright and at rest.
  void PutBackAtStart(GameObject& vehicle);

  void Update() override;
  void OnPlayerEnteredRoom(int actor) override;
  void OnPlayerLeftRoom(int actor) override;
  void OnDisconnected(const std::string& cause) override;

  static constexpr int kSceneViewID = 1;
  static constexpr int kPlayersPerRace = 2;
  // While the race runs, both vehicles' poses go to the log this often (seconds of network
  // clock): where this player's own vehicle is, and where the other's is drawn.
  static constexpr double kPoseLogInterval = 0.2;

 private:
  VehicleController* OwnController() const;
  GameObject* BuildCopy(const std::string& name, const Vector3& position, const Quaternion& rotation, bool isMine);
  void ShowResult(const Ref<GameObject>& page, bool won);
  void ShowStartSignal();
  void BeginRace();
  void Toast(const std::string& text);
  void LogPoses(double now);
  bool racing_ = false;
  Vector3 startPosition_;
  Quaternion startRotation_;
  double nextPoseLog_ = 0;
};
