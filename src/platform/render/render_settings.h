#pragma once
// Scene-wide lighting: the ambient light that fills what the sun does not reach, and distance
// fog in the camera's background colour that hides the edge of the view distance.
#include "platform/core/math.h"

class RenderSettings {
 public:
  static inline Color ambientLight = {0.42f, 0.45f, 0.5f, 1};
  static inline bool fog = true;
  static void Reset() {
    ambientLight = {0.42f, 0.45f, 0.5f, 1};
    fog = true;
  }
};
