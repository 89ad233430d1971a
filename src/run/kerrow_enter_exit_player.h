#pragma once
// On the walking character: looks a short way ahead every frame and opens the vehicle lock
// panel for the vehicle it sees. The drive button hides that parked vehicle, spawns a fresh copy
// at the top of the ramp and puts the player in it. Also spawns the vehicle of a replayed run.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/object_template.h"

class GameObject;
class VehicleSettings;

enum class PlayerType { FPS = 0, TPS = 1 };

class Kerrow_EnterExitPlayer : public Component {
 public:
  static inline Ref<Kerrow_EnterExitPlayer> inst;
  // The last vehicle started: survives scene loads and is what a replayed run spawns.
  static inline std::shared_ptr<const ObjectTemplate> originalgo;
  static inline std::string _selectedname;
  static inline std::string subject = "Jexaro";
  static inline std::string body = "https://play.google.com/store/apps/details?id=com.velmora.jexaro";

  PlayerType playerType = PlayerType::FPS;
  Ref<GameObject> rootOfPlayer;
  float maxRayDistance = 2.0f;
  float rayHeight = 1.0f;
  Ref<GameObject> TPSCamera;
  Ref<GameObject> StartDriveBtn;
  Ref<GameObject> lockset;
  RaycastHit hit;
  Ref<GameObject> hitObject;  // the object `hit` names, kept safely across frames
  Ref<GameObject> vh;

  // The drive start's spawn point for a ramp and a stage of ramp 2's start sequence.
  static Vector3 SpawnPoint(int selectedRamp, int startInit);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  void CheckStatus(bool stat, const std::string& vvname);
  void StartDrivePress();
  void ReplayDrive();
  void ShareFbPressUnlock();
  void OffDelay();
  void shareFB(const std::string&) {}

  // A drive has started and its vehicle is still there (ramp 2's stops take it away again).
  bool DriveStarted() const;

 private:
  void EnterByKey();
  void HideOnFootControls();
  VehicleSettings& Settings();
  VehicleSettings* settings_ = nullptr;
};
