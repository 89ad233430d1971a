#pragma once
// Scrolls the main texture of its object's material upwards: conveyor belts, flowing water,
// moving signs.
#include "platform/core/component.h"
#include "platform/core/math.h"

struct Material;

class UVMapping : public Component {
 public:
  float speedOfMapping = 0;  // texture units per second
  float offstVal = 0;
  Vector2 newOffset;
  Material* mat = nullptr;   // the object's own material

  void Start() override;
  void Update() override;
};
