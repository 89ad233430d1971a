#pragma once
// A pickup on the ramp. Driving through it counts it, sets off its effect where it hangs and
// makes the pickup disappear a moment later.
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

class Collider;

class collectings : public Component {
 public:
  static inline int collected = 0;               // pickups taken in this scene
  static inline Ref<collectings> instance;       // the last pickup started

  std::string effect;    // the pickup's sound clip
  Ref<AudioSource> auido;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  void makingfalse();
};
