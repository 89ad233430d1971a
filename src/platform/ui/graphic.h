#pragma once
// Things drawn on a canvas. A graphic's colour (alpha included) is multiplied by the opacity
// of the CanvasGroups above it; a raycast target catches pointer presses for the button,
// slider or other control on it or above it.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
};

// A filled rectangle, or a picture (`sprite`, a file under assets/textures) tinted by colour.
class Image : public Graphic {
 public:
  std::string sprite;
  bool preserveAspect = false;
  float fillAmount = 1;  // 0 to 1, filled from the left (timers, progress bars)
};
