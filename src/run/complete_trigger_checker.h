#pragma once
// The goal zone of a ramp. Reaching it ends a normal run as completed: the vehicle is pulled
// down hard into the goal and the level-complete screen follows after a short pause. A try-out
// goes straight back to the ramp selection. Once the run has failed the goal is closed. The crowd
// at the goal cheers when a run ends in it.
#include "platform/core/component.h"
#include "platform/core/object.h"

class AudioSource;
class Collider;

class CompleteTriggerChecker : public Component {
 public:
  static inline Ref<CompleteTriggerChecker> inst;

  bool completed = false;       // the goal has been reached in this scene
  float timeToCallLcPage = 0;   // seconds between the goal and the level-complete screen
  Ref<AudioSource> crowd;       // the stands' cheer

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  void ShowLC();
};
