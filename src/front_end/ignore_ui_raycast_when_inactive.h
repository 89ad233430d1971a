#pragma once
// A pointer-hit filter: the object's UI takes presses exactly while the object is active in
// the hierarchy, so a hidden panel never catches a press meant for what lies under it.
#include "platform/core/component.h"
#include "platform/ui/raycast_filter.h"

class IgnoreUiRaycastWhenInactive : public Component, public RaycastFilter {
 public:
  bool IsRaycastLocationValid(const Vector2& screenPoint) const override;
};
