/*
 * Builds small pieces of a 3D scene out of engine objects. Each helper creates a GameObject,
 * places it and attaches its components; the first three return the object so the caller can go on
 * changing it. Town calls Shape for each building and takes every number from its seed.
 */
#include "scenes/scenery.h"

#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"

namespace Scenery {

GameObject* CameraAt(const std::string& name, const Vector3& position, const Vector3& euler, const Color& sky) {
  GameObject* cam = GameObject::Create(name);
  cam->transform.SetPosition(position);
  cam->transform.SetEulerAngles(euler);
  cam->AddComponent<Camera>()->backgroundColor = sky;
  return cam;
}

GameObject* Sun() {
  GameObject* sun = GameObject::Create("Sun");
  sun->tag = "ShadowLight";
  sun->transform.SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  return sun;
}

GameObject* Shape(const std::string& name, MeshShape shape, const Vector3& position, const Vector3& size,
                  const Color& color, GameObject* parent, bool solid) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform.SetPosition(position);
  auto* r = g->AddComponent<MeshRenderer>();
  r->shape = shape;
  r->size = size;
  r->material.color = color;
  if (solid) g->AddComponent<BoxCollider>()->size = size;
  return g;
}

void Town(GameObject* parent, const Vector3& centre, float radius, int count, unsigned seed) {
  const Color palette[] = {{0.95f, 0.75f, 0.45f}, {0.55f, 0.75f, 0.95f}, {0.95f, 0.5f, 0.45f},
                           {0.6f, 0.85f, 0.55f},  {0.9f, 0.9f, 0.85f},   {0.75f, 0.6f, 0.9f}};
  // Six draws go into one building, in a fixed order, so an added or moved draw changes the rest
  // of the town. The unsigned state wraps on overflow, and each draw lies in 0 to 1 inclusive.
  unsigned s = seed;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>((s >> 8) & 0xFFFF) / 65535.0f;
  };
  for (int k = 0; k < count; ++k) {
    float x = centre.x + (next() * 2 - 1) * radius, z = centre.z + (next() * 2 - 1) * radius;
    float w = 6 + next() * 10, d = 6 + next() * 10, h = 6 + next() * 30;
    // Raising the centre by half the height puts the base at centre.y. The factor 5.99 keeps the
    // colour index at 5 even for a draw of exactly 1.
    Shape("Building" + std::to_string(k), MeshShape::Box, {x, centre.y + h * 0.5f, z}, {w, h, d},
          palette[static_cast<int>(next() * 5.99f)], parent);
  }
}

}  // namespace Scenery
