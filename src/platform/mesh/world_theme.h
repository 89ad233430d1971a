#pragma once
// The look of one ramp's world: the sky at the horizon (and the fog, which is the horizon's
// colour), the sky overhead, the ground far below and the light it throws up, the sun, the
// mountains round the horizon with their snow, and the kind of props scattered over the ground
// (WorldProps). While its object is shown it sets the scene's lighting (RenderSettings) and the
// main camera's background; when its object goes the daytime look comes back.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

class WorldTheme : public Component {
 public:
  Color sky = {0.45f, 0.65f, 0.9f, 1};
  Color zenith;
  Color ground;
  Color sun = Color::white();  // multiplies the sun's colour
  Color ambient;               // from the sky above
  Color groundAmbient;         // from the ground below
  Color mountainsFar;
  Color mountainsNear;
  float snowLine = 0;          // share of the highest peak's height that is white
  std::string props;           // a WorldProps kind, "" for none

  WorldTheme() { Derive(sky, {0.42f, 0.52f, 0.42f, 1}); }

  // Sets the sky and the ground and what follows from them: a deeper shade of the sky overhead,
  // ambient light as bright as the sky, light from below in the ground's colour, mountains of
  // the ground's colour that fade towards the sky with distance. The sun and the snow are left.
  void Derive(const Color& skyColour, const Color& groundColour);
  // The near range's colour; the far range is it halfway into the sky.
  void SetMountains(const Color& nearRange);
  // Puts this look on the screen: RenderSettings and the main camera's background.
  void Apply() const;

  void OnEnable() override { Apply(); }
  void Update() override { Apply(); }
  void OnDisable() override;
};
