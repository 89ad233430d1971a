#pragma once
// Scene-wide lighting: the ambient light that fills what the sun does not reach (from the sky
// above, and dimmer from the ground below), the sky's colours, the distant mountains, and
// distance fog in the colour of the horizon (the camera's background colour) that hides the edge
// of the view distance. A world with a look of its own (a ramp at night, in the desert) sets
// these while it is shown and puts them back with Reset when it goes.
#include "platform/core/math.h"

class RenderSettings {
  // The daytime look every scene starts with.
  static constexpr Color kAmbient = {0.42f, 0.45f, 0.5f, 1};
  static constexpr Color kGroundAmbient = {0.3f, 0.27f, 0.22f, 1};
  static constexpr Color kZenith = {0.12f, 0.32f, 0.72f, 1};
  static constexpr Color kGround = {0.42f, 0.52f, 0.42f, 1};
  static constexpr Color kMountainsFar = {0.42f, 0.5f, 0.62f, 1};
  static constexpr Color kMountainsNear = {0.3f, 0.42f, 0.36f, 1};
  static constexpr Color kSnow = {0.95f, 0.97f, 1.0f, 1};

 public:
  static inline Color ambientLight = kAmbient;
  static inline Color groundAmbientLight = kGroundAmbient;
  static inline Color skyZenith = kZenith;    // overhead; the horizon is the camera's background
  static inline Color groundColor = kGround;  // below the horizon and the haze over far ground
  // The two ranges of mountains round the horizon (both melt into the horizon's haze), and the
  // snow on their peaks: `snowLine` is the share of the highest peak's height that is white
  // (0: no snow).
  static inline Color mountainsFar = kMountainsFar;
  static inline Color mountainsNear = kMountainsNear;
  static inline Color snowColor = kSnow;
  static inline float snowLine = 0;
  // Multiplies the sun's own colour: dim and blue for moonlight, red through smoke.
  static inline Color sunTint = Color::white();
  static inline bool fog = true;

  static void Reset() {
    ambientLight = kAmbient;
    groundAmbientLight = kGroundAmbient;
    skyZenith = kZenith;
    groundColor = kGround;
    mountainsFar = kMountainsFar;
    mountainsNear = kMountainsNear;
    snowColor = kSnow;
    snowLine = 0;
    sunTint = Color::white();
    fog = true;
  }
};
