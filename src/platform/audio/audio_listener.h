#pragma once
// What the player hears: the master volume (0 to 1) over every sound, and a pause switch.
// It usually sits on the main camera; the values are shared, as there is one pair of ears.
#include "platform/core/component.h"

class AudioListener : public Component {
 public:
  static inline float volume = 1;
  static inline bool pause = false;
};
