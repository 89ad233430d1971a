#include "run/ramp_path.h"

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/registry.h"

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
