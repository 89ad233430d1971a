#pragma once
// The zone scripts a ramp layout may name as a zone's "kind", so designers place zones in the
// layout files: {"name": "Goal", "kind": "CompleteTriggerChecker", "delay": 2.0, ...}.
#include <functional>
#include <string>

#include "platform/core/value.h"

class GameObject;

class ZoneKinds {
 public:
  using Factory = std::function<void(GameObject& zone, const Value& settings)>;

  // Adds the script of `kind` to the zone object, with the settings the layout gives ("delay",
  // "tag"). An unknown kind is logged and the zone stays a bare trigger. Answers whether it knew it.
  static bool Attach(GameObject& zone, const std::string& kind, const Value& settings);
  // A zone script of another part of the game (the checkpoints), registered from its own file.
  static void Add(const std::string& kind, Factory factory);
  static bool Known(const std::string& kind);
};
