#include <utility>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"

// Both answer from the engine's index of cameras and lights, and keep the answer while the scene
// stays as it was (GameObject::SceneStamp). A camera's depth is a field a script sets at will, so
// the main camera is kept only while every camera's depth also stays the same.
Camera* Camera::main() {
  static unsigned long long stamp = 0;
  static Camera* kept = nullptr;
  static std::vector<std::pair<Camera*, int>> depths;
  if (stamp == GameObject::SceneStamp()) {
    bool same = true;
    for (auto& [c, depth] : depths) same = same && c->depth == depth;
    if (same) return kept;
  }
  stamp = GameObject::SceneStamp();
  depths.clear();
  std::vector<Camera*> on;
  int depth = 0;
  for (Camera* c : GameObject::ComponentsOfType<Camera>()) {
    depths.push_back({c, c->depth});
    if (c->enabled() && c->gameObject->activeInHierarchy()) {
      if (on.empty() || c->depth > depth) on.clear(), depth = c->depth;
      if (c->depth == depth) on.push_back(c);
    }
  }
  kept = GameObject::FirstInHierarchy(on);  // of the deepest, the first
  return kept;
}

Light* Light::main() {
  static unsigned long long stamp = 0;
  static Light* kept = nullptr;
  if (stamp == GameObject::SceneStamp()) return kept;
  stamp = GameObject::SceneStamp();
  std::vector<Light*> on;
  for (Light* l : GameObject::ComponentsOfType<Light>())
    if (l->enabled() && l->gameObject->activeInHierarchy()) on.push_back(l);
  kept = GameObject::FirstInHierarchy(on);
  return kept;
}
