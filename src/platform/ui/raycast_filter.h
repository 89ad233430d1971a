#pragma once
// A component that decides whether a pointer press at a screen point may hit its object's UI
// (and its children's). Mix it into a component:
//   class IgnoreUiRaycastWhenInactive : public Component, public RaycastFilter { ... };
#include "platform/core/math.h"

class RaycastFilter {
 public:
  virtual ~RaycastFilter() = default;
  virtual bool IsRaycastLocationValid(const Vector2& screenPoint) const = 0;
};
