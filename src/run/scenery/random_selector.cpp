/*
 * Hides every listed set and then shows one drawn at random, so the sets may start either shown or
 * hidden. An empty list is logged and left before the draw, which needs at least one index.
 */
#include "run/scenery/random_selector.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"

void RandomSelector::Start() {
  if (pipes.empty()) {
    Log::Error("RandomSelector: no pipes to choose from");
    return;
  }
  for (auto& pipe : pipes)
    if (pipe) pipe->SetActive(false);
  auto& chosen = pipes[Random::Range(0, static_cast<int>(pipes.size()))];
  if (chosen) chosen->SetActive(true);
}

static const bool registered = [] {
  Registry::Class<RandomSelector>("RandomSelector").Field("pipes", &RandomSelector::pipes);
  return true;
}();
