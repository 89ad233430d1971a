#pragma once
// A flat picture in the world: `sprite` (a file under assets/textures) on a quad of `size`
// in the object's x-y plane, seen from both sides, unlit.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

class SpriteRenderer : public Component {
 public:
  std::string sprite;
  Color color = Color::white();
  Vector2 size = {1, 1};
};
