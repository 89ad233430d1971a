#pragma once
// Plays the run by itself, for tests and the automation driver ({"cmd":"autopilot","on":true}).
// On foot it walks the character to the nearest unlocked parked vehicle (or the one it was
// asked for, which it unlocks on reaching it: a tester's shortcut) until the probe opens the lock
// panel, then presses the drive button; in a vehicle it drives down the ramp along the ramp's
// centre line at the pace the ramp asks for, takes the kicker and stops past the goal. Off, it
// hands the controls back.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Button;
class GameObject;

class Autopilot : public Component {
 public:
  static inline Ref<Autopilot> inst;

  bool on = false;
  std::string phase = "idle";  // "idle", "walking", "driving", "held" (frozen in place), "stopped"
  std::string target;          // the parked vehicle walked to
  std::string vehicle;         // the vehicle asked for ("C7"), "" for the nearest unlocked one
  float readTime = 0.5f;       // how long it looks at the lock panel before pressing drive

  void Awake() override { inst = this; }
  void Update() override;
  void SetOn(bool value);

 private:
  void Walk();
  void Drive();
  void Release();
  void PressAfterReading(Button& button);
  float panelShownFor_ = 0;
  static constexpr int kButtonCount = 6;
  Button* buttons_[kButtonCount] = {};
  unsigned long long buttonsStamp_ = 0;
};
