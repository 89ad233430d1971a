#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"

Camera* Camera::main() {
  Camera* best = nullptr;
  Engine::Get().ForEachObject([&](GameObject& g) {
    if (!g.activeInHierarchy()) return;
    for (auto* c : g.GetComponents<Camera>())
      if (c->enabled() && (!best || c->depth > best->depth)) best = c;
  });
  return best;
}

Light* Light::main() {
  Light* found = nullptr;
  Engine::Get().ForEachObject([&](GameObject& g) {
    if (found || !g.activeInHierarchy()) return;
    for (auto* l : g.GetComponents<Light>())
      if (l->enabled()) { found = l; return; }
  });
  return found;
}
