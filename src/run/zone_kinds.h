#pragma once
// The zone scripts a ramp layout may name as a zone's "kind", so designers place zones in the
// layout files: {"name": "Goal", "kind": "CompleteTriggerChecker", "delay": 2.0, ...}.
#include <string>

#include "platform/core/value.h"

class GameObject;

class ZoneKinds {
 public:
  // Adds the script of `kind` to the zone object, with the settings the layout gives ("delay",
  // "tag"). An unknown kind is logged and the zone stays a bare trigger. Answers whether it knew it.
  static bool Attach(GameObject& zone, const std::string& kind, const Value& settings);
};
