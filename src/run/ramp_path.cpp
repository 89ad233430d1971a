/*
 * Finds a RampPath by walking the engine's objects and keeping the first on an active one, or null
 * if none exists, and registers its points by name.
 */
#include "run/ramp_path.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

RampPath* RampPath::Active() {
  RampPath* found = nullptr;
  Engine::Get().ForEachObject([&](GameObject& g) {
    if (!found && g.activeInHierarchy())
      if (auto* p = g.GetComponent<RampPath>()) found = p;
  });
  return found;
}

static const bool registered = [] {
  Registry::Class<RampPath>("RampPath").Field("points", &RampPath::points);
  return true;
}();
