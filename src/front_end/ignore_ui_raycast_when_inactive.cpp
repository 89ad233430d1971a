/*
 * Answers the UI's hit test from the object's state in the hierarchy; a component without an
 * object takes no press.
 */
#include "front_end/ignore_ui_raycast_when_inactive.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

bool IgnoreUiRaycastWhenInactive::IsRaycastLocationValid(const Vector2&) const {
  return gameObject && gameObject->activeInHierarchy();
}

static const bool registered = [] {
  Registry::Class<IgnoreUiRaycastWhenInactive>("IgnoreUiRaycastWhenInactive");
  return true;
}();
