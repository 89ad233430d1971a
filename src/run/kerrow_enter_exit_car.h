#pragma once
// On every vehicle of the run, parked or driven: takes the player in (the character rides hidden
// inside, the vehicle gets the controls, the camera and the dashboard) and lets them out again.
// While the player is in and the stunt has started it watches the vehicle frame by frame and
// declares the stunt complete once the vehicle has come to rest: on its wheels or its body
// against something solid, and barely moving or turning, for a second of game time.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/light.h"
#include "platform/core/routine.h"

class GameObject;
class Rigidbody;
class VehicleController;
class VehicleSettings;

class Kerrow_EnterExitCar : public Component {
 public:
  static inline Ref<Kerrow_EnterExitCar> obj;  // the vehicle whose start ran last: the driven one
  static inline std::string FILEPATH;

  Ref<VehicleController> carController;
  Ref<GameObject> carCamera;
  Ref<GameObject> player;
  Ref<GameObject> dashboard;
  Ref<Light> ShadowLight;
  Ref<GameObject> getOutPosition;
  bool isPlayerIn = false;
  bool opened = false;
  float waitTime = 1.0f;
  bool temp = false;
  bool alreadyShownLevelComplete = false;
  Vector3 prepos;
  bool stundcompleted = false;
  bool Once = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const Collision&) override {}

  void Act(GameObject* who);
  void GetIn();
  void GetOut();
  // What the enter/exit key does while the player sits in: out, when the door is open to it.
  void GetOutByKey();
  void CheckComplete();
  void Complete();
  Routine DamageScreenShot();

  // Puts `who` into `vehicle`: Act on every enter/exit script of the object that carries the
  // vehicle controller, searched from `vehicle` up through its parents. Nothing happens, and
  // nothing is reported, when none answers.
  static void PutPlayerInto(GameObject* vehicle, GameObject* who);

 private:
  Routine EnterRoutine(Ref<GameObject> who);
  Routine HideDashboardAtEndOfFrame();
  VehicleSettings& Settings();
  bool OnSurface();
  VehicleSettings* settings_ = nullptr;
  Ref<Rigidbody> body_;
  Quaternion prerot_;     // the vehicle's rotation at the previous frame
  float restingFor_ = 0;  // game time the vehicle has been at rest, after the stunt start
};
