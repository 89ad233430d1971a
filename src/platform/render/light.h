#pragma once
// The scene's directional light; it shines along its transform's forward direction.
#include "platform/core/component.h"
#include "platform/core/math.h"

class Light : public Component {
 public:
  Color color = Color::white();
  float intensity = 1.0f;
  bool shadows = true;

  static Light* main();  // the first active light, or null
};
