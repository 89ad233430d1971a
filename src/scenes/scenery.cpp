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
  unsigned s = seed;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>((s >> 8) & 0xFFFF) / 65535.0f;
  };
  for (int k = 0; k < count; ++k) {
    float x = centre.x + (next() * 2 - 1) * radius, z = centre.z + (next() * 2 - 1) * radius;
    float w = 6 + next() * 10, d = 6 + next() * 10, h = 6 + next() * 30;
    Shape("Building" + std::to_string(k), MeshShape::Box, {x, centre.y + h * 0.5f, z}, {w, h, d},
          palette[static_cast<int>(next() * 5.99f)], parent);
  }
}

GameObject* Figure(const std::string& name, const Color& body, GameObject* parent) {
  GameObject* root = GameObject::Create(name, parent);
  auto* torso = root->AddComponent<MeshRenderer>();
  torso->shape = MeshShape::Capsule;
  torso->size = {0.6f, 1.5f, 0.6f};
  torso->offset = {0, 0.75f, 0};
  torso->material.color = body;
  GameObject* head = GameObject::Create("Head", root);
  head->transform.localPosition = {0, 1.62f, 0};
  auto* h = head->AddComponent<MeshRenderer>();
  h->shape = MeshShape::Sphere;
  h->size = {0.34f, 0.34f, 0.34f};
  h->material.color = {0.95f, 0.8f, 0.65f};
  GameObject* visor = GameObject::Create("Visor", head);
  visor->transform.localPosition = {0, 0.03f, 0.14f};
  auto* v = visor->AddComponent<MeshRenderer>();
  v->shape = MeshShape::Box;
  v->size = {0.26f, 0.08f, 0.08f};
  v->material.color = {0.1f, 0.1f, 0.15f};
  return root;
}

}  // namespace Scenery
