#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"

// Both answer from the engine's index of cameras and lights, in hierarchy order.
Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : GameObject::AllComponentsOfType<Camera>())
    if (c->enabled() && (!best || c->depth > best->depth) && c->gameObject->activeInHierarchy()) best = c;
  return best;
}

Light* Light::main() {
  for (Light* l : GameObject::AllComponentsOfType<Light>())
    if (l->enabled() && l->gameObject->activeInHierarchy()) return l;
  return nullptr;
}
