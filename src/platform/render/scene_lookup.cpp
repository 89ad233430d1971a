#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"

// Both answer from the engine's index of cameras and lights: the few of them there are.
Camera* Camera::main() {
  std::vector<Camera*> on;
  int depth = 0;
  for (Camera* c : GameObject::ComponentsOfType<Camera>())
    if (c->enabled() && c->gameObject->activeInHierarchy()) {
      if (on.empty() || c->depth > depth) on.clear(), depth = c->depth;
      if (c->depth == depth) on.push_back(c);
    }
  return GameObject::FirstInHierarchy(on);  // of the deepest, the first
}

Light* Light::main() {
  std::vector<Light*> on;
  for (Light* l : GameObject::ComponentsOfType<Light>())
    if (l->enabled() && l->gameObject->activeInHierarchy()) on.push_back(l);
  return GameObject::FirstInHierarchy(on);
}
