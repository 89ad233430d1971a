#pragma once
// The guided first run: hint popups one after another (welcome, walking, driving), the controls
// hint when the drive starts, and the goal volume on this object. Reaching the goal records
// the tutorial as done and shows the congratulation page, whose button goes on to the ramps. The
// first time the vehicle leaves the ground (the run-out's kicker) a hint names the air controls,
// for the rest of the flight and a moment after it (the goal's page takes its place).
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Collider;
class GameObject;
class Text;

class TutorialManager : public Component {
 public:
  static inline Ref<TutorialManager> inst;

  Ref<GameObject> welcomePopUp;
  Ref<GameObject> swipeObj;
  Ref<GameObject> JoustickPopup;
  Ref<GameObject> controls;
  Ref<GameObject> AwesomePage;
  Ref<GameObject> title;
  std::vector<Ref<GameObject>> drivingInterface;  // the vehicle's on-screen controls and panels
  Ref<GameObject> audio;
  // The walking and the driving hints name the controls of the device in use: the keys, or the
  // pad's once one is plugged in.
  Ref<Text> walkText, controlsText, airText;
  Ref<GameObject> airHint;
  static constexpr float kAirHintSeconds = 4.0f;
  static constexpr const char* kWalkKeys = "Walk up to a parked vehicle with the arrow keys or WASD.";
  static constexpr const char* kWalkPad = "Walk up to a parked vehicle with the left stick.";
  static constexpr const char* kControlsKeys = "UP / W accelerates, LEFT and RIGHT steer, SPACE brakes";
  static constexpr const char* kControlsPad = "RT accelerates, the left stick steers, LT brakes";
  static constexpr const char* kAirKeys = "In the air UP / DOWN tip the nose, LEFT / RIGHT roll: land on all four wheels!";
  static constexpr const char* kAirPad = "In the air the left stick tips the nose and rolls: land on all four wheels!";

  void Awake() override { inst = this; }
  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void Update() override;

  void CallWelcomnePopUp();
  void WelcomeOk();
  void SwipeOk();
  void SwipeOk1();
  void JoustickTrue();
  void JoustickOk();
  void MakecontrolsFalse();
  void ControlsFalse();
  void TutorialDone();
  void AirHintFalse();
  bool airHintShown = false;  // once per run

 private:
  void NameTheControls();
  float airborne_ = 0;
};
