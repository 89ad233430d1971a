#pragma once
// Lays out the run from the front end's choices when the gameplay scene opens: which character
// stands where, which ramp and parked vehicles are shown, the controls and, for a try-out of a
// locked ramp, a vehicle ready at the top of the ramp with the player inside. Owns the scene's
// start-drive button, which in two-player mode starts the matchmaking instead.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/multiplayer/multiplayer_service.h"
#include "platform/vehicle/object_template.h"

class GameObject;
class VehicleSettings;

class CharInit : public Component, public MultiplayerCallbacks {
 public:
  static inline Ref<CharInit> _inst;
  static inline std::shared_ptr<const ObjectTemplate> originalgo;
  static inline std::string _selectedname;

  Ref<GameObject> startButton;
  Ref<GameObject> characterControls;
  std::vector<Ref<GameObject>> AllChars;
  std::vector<Ref<GameObject>> AllVehiclesClasses;
  std::vector<Ref<GameObject>> Allramps;
  std::vector<Ref<GameObject>> allAudios;
  std::vector<Ref<GameObject>> allPlayerControls;
  std::vector<Ref<GameObject>> allRampControls;
  Ref<GameObject> car1;
  Ref<GameObject> controlsObj;
  Ref<GameObject> rootOfPlayer;
  Ref<GameObject> playercanvas;
  std::vector<Vector3> charPostoInst;
  Ref<GameObject> CharPos;
  Ref<GameObject> playerVehicle;
  Ref<GameObject> vh;
  uint8_t maxPlayersPerRoom = 2;
  std::string buildVersion = "1";
  bool isConnecting = false;
  Ref<GameObject> loadingObj;

  // Where a try-out's vehicle, and every drive start except ramp 2's first stages, begins.
  static constexpr Vector3 RampTopStart() { return {681, 2358.38f, 471.8f}; }

  void Awake() override;
  void Start() override;
  void MakePlayerCanvastrue();
  void StartDrivePress();
  void connect();

  // The matchmaking steps, reported by the multiplayer service.
  void OnConnectedToMaster() override;
  void OnJoinRandomFailed(const std::string& message) override;
  void OnJoinedRoom() override;
  void OnPlayerLeftRoom(int actor) override;
  void OnDisconnected(const std::string& cause) override;
  void OnDestroy() override;

 private:
  void TryOutStart();
  VehicleSettings& Settings();
  VehicleSettings* settings_ = nullptr;
};
