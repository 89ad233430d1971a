#pragma once
// Graphics quality levels 0 to 5, from "Fastest" to "Fantastic". The game's settings page
// offers 2 (low), 3 (medium) and 4 (high). Each level trades what the player sees for frame
// time: the resolution the world is drawn at, how far the camera sees, and sun shadows.
#include <string>

struct QualityProfile {
  std::string name;
  float renderScale = 1;      // world drawn at this fraction of the window's pixels, then stretched
  float viewDistance = 500;   // metres; nothing farther is drawn, fog closes in before it
  bool shadows = false;       // the main light casts shadows
  int shadowMapSize = 0;      // texels per side of the shadow map
  float shadowDistance = 0;   // metres around the camera that receive shadows
};

class QualitySettings {
 public:
  static constexpr int kLevelCount = 6;
  static int GetQualityLevel();
  // Out-of-range levels are clamped (with a warning), as a stored level from a newer build might be.
  static void SetQualityLevel(int level);
  static const QualityProfile& Profile(int level);
  // The level's profile, or the one a run that draws for itself alone (a clip) has put in its
  // place with Override.
  static const QualityProfile& Current();
  static void Override(const QualityProfile& profile);
  static void Reset();  // back to the default level, without an override
  static constexpr int kDefaultLevel = 3;
};
