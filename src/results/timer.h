#pragma once
// The countdown of the timed challenge's in-challenge screen: minutes and seconds on its label,
// the time-out screen shortly after zero, and sixty more seconds for a watched video.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/text.h"

class GameObject;

class Timer : public Component {
 public:
  static inline Ref<Timer> instance;

  float timeLeft = 0;
  bool stop = true;   // not counting
  bool dummy = true;  // the time-out report is armed
  float minutes = 0;
  float seconds = 0;
  Ref<Text> text;
  Ref<GameObject> failedObj, failedObj2, failedObj3;
  Ref<GameObject> controls;
  bool ischallenge1 = false, ischallenge2 = false, ischallenge3 = false;

  void Start() override;
  void Update() override;
  void OnDisable() override;

  void startTimer(float from);
  void AddTime();
  void AddTime1();
  void f();

  // "{0:0}:{1:00}" of the display parts: 1:01, 0:59, 0:00.
  static std::string Format(float minutes, float seconds);

 private:
  void FrameStep();
  Routine RefreshDisplay();
  bool refreshing_ = false;
};
