/*
 * Picks the main camera and the main light by walking the active objects afresh on every call.
 * Nothing is cached, and both results are null when no enabled one is found.
 */
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"

Camera* Camera::main() {
  Camera* best = nullptr;
  Engine::Get().ForEachActiveObject([&](GameObject& g) {
    // The strict comparison keeps the first camera met when two share the highest depth.
    for (auto& comp : g.components())
      if (auto* c = dynamic_cast<Camera*>(comp.get()); c && c->enabled() && (!best || c->depth > best->depth)) best = c;
  });
  return best;
}

Light* Light::main() {
  Light* found = nullptr;
  Engine::Get().ForEachActiveObject([&](GameObject& g) {
    // Returning ends only this callback, not the walk, so objects after the first hit are passed
    // over here.
    if (found) return;
    for (auto& comp : g.components())
      if (auto* l = dynamic_cast<Light*>(comp.get()); l && l->enabled()) { found = l; return; }
  });
  return found;
}
