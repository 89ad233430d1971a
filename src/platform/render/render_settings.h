#pragma once
// Scene-wide lighting: the ambient light that fills what the sun does not reach (from the sky
// above, and dimmer from the ground below), the sky's colours, and distance fog in the colour of
// the horizon (the camera's background colour) that hides the edge of the view distance.
#include "platform/core/math.h"

class RenderSettings {
 public:
  static inline Color ambientLight = {0.42f, 0.45f, 0.5f, 1};
  static inline Color groundAmbientLight = {0.3f, 0.27f, 0.22f, 1};
  static inline Color skyZenith = {0.12f, 0.32f, 0.72f, 1};  // overhead; the horizon is the camera's background
  static inline Color groundColor = {0.42f, 0.52f, 0.42f, 1};  // below the horizon and the haze over far ground
  static inline bool fog = true;
  static void Reset() {
    ambientLight = {0.42f, 0.45f, 0.5f, 1};
    groundAmbientLight = {0.3f, 0.27f, 0.22f, 1};
    skyZenith = {0.12f, 0.32f, 0.72f, 1};
    groundColor = {0.42f, 0.52f, 0.42f, 1};
    fog = true;
  }
};
