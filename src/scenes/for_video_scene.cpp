#include "scenes/for_video_scene.h"

#include "platform/mesh/world_look.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "replay/forvideo.h"
#include "run/ramp_layout.h"
#include "run/vehicle_templates.h"
#include "scenes/look_copy.h"

namespace {

constexpr float kTopDeck = 2358.0f;

GameObject* Headlight(GameObject* car, const char* name, float x) {
  GameObject* light = GameObject::Create(name, car);
  light->transform.localPosition = {x, 0.7f, 2.15f};
  auto* r = light->AddComponent<MeshRenderer>();
  r->size = {0.4f, 0.25f, 0.1f};
  r->material.color = {1, 0.95f, 0.6f, 1};
  r->material.unlit = true;
  light->SetActive(false);
  return light;
}

}  // namespace

void BuildForVideoScene(Scene&) {
  GameObject* sun = GameObject::Create("ShadowLight");
  sun->transform.SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();

  // Scenery and the vehicle as plain shapes: the shot moves them by hand, nothing simulates.
  GameObject* source = GameObject::Create("ShotSource");
  source->SetActive(false);
  GameObject* scenery = GameObject::Create("Scenery");
  if (GameObject* ramp = RampLayout::Build(1, RampLayout::Load(1), source, [](GameObject&, const std::string&) {})) {
    WorldLook::DressRamp(*ramp);
    CopyLook(*ramp, scenery);
  }
  GameObject* deck = GameObject::Create("TopPlatform", scenery);
  deck->transform.SetPosition({681, kTopDeck - 2, 410});
  auto* deckLook = deck->AddComponent<MeshRenderer>();
  deckLook->size = {110, 4, 80};
  deckLook->material.color = {0.5f, 0.52f, 0.55f};

  // The vehicle drives along its parent's x axis, from the platform's west side to its east.
  GameObject* lane = GameObject::Create("ShotLane");
  lane->transform.SetPosition({632, kTopDeck, 425});
  GameObject* car = GameObject::Create("ShotCar", lane);
  car->transform.SetLocalEulerAngles({0, 90, 0});
  GameObject* built = GameObject::Create("C1", source);
  built->transform.SetPosition(car->transform.position());
  built->transform.SetRotation(car->transform.rotation());
  VehicleTemplates::Build(*built, VehicleTemplates::LoadSpecs()[0]);
  CopyLook(*built, car);
  GameObject::Destroy(source);

  GameObject* smoke = GameObject::Create("Smoke", car);
  smoke->transform.localPosition = {0, 0.4f, -2.3f};
  auto* puff = smoke->AddComponent<ParticleSystem>();
  puff->startColor = {0.8f, 0.8f, 0.8f, 0.8f};
  puff->endColor = {0.6f, 0.6f, 0.6f, 0};
  smoke->SetActive(false);

  GameObject* cam = GameObject::Create("FilmCamera");
  // Close by the vehicle at first; the shot turns and glides it over to the ramp's start, from
  // where it looks back along the vehicle's way.
  cam->transform.SetPosition({645, kTopDeck + 2, 418});
  cam->transform.SetEulerAngles({8, 298, 0});
  cam->AddComponent<Camera>();

  auto* shot = GameObject::Create("ForVideo")->AddComponent<forvideo>();
  shot->cam = cam;
  shot->car = car;
  shot->frontlight1 = Headlight(car, "FrontLight1", -0.6f);
  shot->frontlight2 = Headlight(car, "FrontLight2", 0.6f);
  shot->smoke = smoke;
}
