#pragma once
// The scene's directional light; it shines along its transform's forward direction.
#include "platform/component.h"
#include "platform/math.h"

class Light : public Component {
 public:
  Color color = Color::white();
  float intensity = 1.0f;
  bool shadows = true;

  static Light* main();  // the first active light, or null
};
