#pragma once
// The run's pause menu, in two variants: paused while driving (game time stops, the driving
// controls go) or on foot (the page only covers the screen). Every road out of the menu sets game
// time going again, so the next scene never starts frozen.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

class PauseGHandler : public Component {
 public:
  Ref<GameObject> pauseObj;           // the pause page
  Ref<GameObject> control;            // driving controls
  Ref<GameObject> CharControl;        // on-foot controls
  Ref<GameObject> Controlresume;      // resume button of the driving variant
  Ref<GameObject> CharControlResume;  // resume button of the on-foot variant

  void ButtonActions(const std::string& clicked);
  // Opens the page in the driving variant (game time stops) or the on-foot one.
  void Open(bool driving);
  bool isOpen() const;
  bool onFoot() const;
  // A results screen opens over the run: the page goes and time runs again, the controls stay as
  // the screen leaves them.
  void ClosePause();
  bool timeStopped() const { return timeStopped_; }

  void OnDestroy() override;

 private:
  void RunTime();
  bool timeStopped_ = false;  // this menu stopped game time and has not started it again
};
