#include "platform/render/blast_effect.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"

namespace {

ParticleSystem* Burst(GameObject& blast, const std::string& name) {
  auto* p = GameObject::Create(name, &blast)->AddComponent<ParticleSystem>();
  p->playOnAwake = true;  // goes off when the blast is shown
  p->loop = false;
  return p;
}

}  // namespace

GameObject* BlastEffect::Build(GameObject& parent, const std::string& name) {
  GameObject* blast = GameObject::Create(name, &parent);
  blast->SetActive(false);
  if (Renderer::Current().isNull()) return blast;

  // Fire: a ball of glowing puffs that swells, rises and fades from yellow through orange to smoke.
  ParticleSystem* fire = Burst(*blast, "Fire");
  fire->duration = 0.6f;
  fire->burst = 70;
  fire->emissionRate = 80;
  fire->startSpeed = 6;
  fire->spreadAngle = 80;
  fire->gravity = -3;  // hot air rises
  fire->lifetime = 1.6f;
  fire->startSize = 2.2f;
  fire->endSize = 4.5f;
  fire->startColor = {1, 0.85f, 0.35f, 1};
  fire->endColor = {0.35f, 0.2f, 0.15f, 0};
  fire->maxParticles = 200;

  // Debris: a few dark chunks thrown high and wide that fall back.
  ParticleSystem* debris = Burst(*blast, "Debris");
  debris->duration = 0.05f;
  debris->burst = 24;
  debris->emissionRate = 0;
  debris->startSpeed = 16;
  debris->spreadAngle = 70;
  debris->gravity = 9.81f;
  debris->lifetime = 2.8f;
  debris->startSize = 0.7f;
  debris->endSize = 0.5f;
  debris->startColor = {0.22f, 0.2f, 0.18f, 1};
  debris->endColor = {0.15f, 0.13f, 0.12f, 0.6f};
  debris->maxParticles = 24;
  debris->texture = "";

  auto* bang = blast->AddComponent<AudioSource>();
  bang->clip = "synth/explosion";
  bang->playOnAwake = true;
  bang->loop = false;
  return blast;
}
