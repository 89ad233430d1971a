#include "platform/vehicle/vehicle_effects.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/collision.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

ParticleSystem* Emitter(GameObject& parent, const std::string& name, const Vector3& at) {
  GameObject* g = GameObject::Create(name, &parent);
  g->transform.localPosition = at;
  auto* p = g->AddComponent<ParticleSystem>();
  p->emissionRate = 0;
  p->loop = true;
  p->playOnAwake = true;
  p->Play();
  return p;
}

}  // namespace

bool VehicleEffects::Begin() {
  if (off_) return false;
  if (smoke_[0]) return true;
  if (Renderer::Current().isNull()) {
    off_ = true;
    return false;
  }
  auto* car = gameObject->GetComponent<VehicleController>();
  float x = car->trackWidth * 0.5f, z = -car->wheelBase * 0.5f, y = -car->wheelRadius * 0.8f;
  for (int i = 0; i < 2; ++i) {
    ParticleSystem* s = smoke_[i] = Emitter(*gameObject, i == 0 ? "Smoke L" : "Smoke R", {i == 0 ? -x : x, y, z});
    s->startSpeed = 1.2f;
    s->spreadAngle = 50;
    s->lifetime = 1.6f;
    s->startSize = 1.0f;
    s->endSize = 3.6f;
    s->gravity = -0.6f;  // smoke drifts up
    s->startColor = {0.95f, 0.95f, 0.95f, 0.9f};
    s->endColor = {0.85f, 0.85f, 0.88f, 0};
    s->maxParticles = 160;
  }
  dust_ = Emitter(*gameObject, "Dust", {0, y, z - 0.3f});
  dust_->startSpeed = 2;
  dust_->spreadAngle = 70;
  dust_->lifetime = 1.2f;
  dust_->startSize = 0.5f;
  dust_->endSize = 2.0f;
  dust_->gravity = 0.5f;
  dust_->startColor = {0.76f, 0.66f, 0.5f, 0.55f};
  dust_->endColor = {0.8f, 0.72f, 0.58f, 0};
  dust_->maxParticles = 120;
  sparks_ = Emitter(*gameObject, "Sparks", {0, 0.1f, 0});
  sparks_->startSpeed = 7;
  sparks_->spreadAngle = 80;
  sparks_->lifetime = 0.45f;
  sparks_->startSize = 0.12f;
  sparks_->endSize = 0.04f;
  sparks_->gravity = 14;
  sparks_->startColor = {1, 0.85f, 0.3f, 1};
  sparks_->endColor = {1, 0.3f, 0.05f, 0};
  sparks_->maxParticles = 120;
  return true;
}

void VehicleEffects::Update() {
  auto* car = gameObject->GetComponent<VehicleController>();
  if (!car || !car->canControl() || !Begin()) {
    if (smoke_[0])
      for (ParticleSystem* p : {smoke_[0], smoke_[1], dust_}) p->emissionRate = 0;
    return;
  }
  float dt = Time::deltaTime;
  float share = Mathf::Clamp01(std::fabs(car->speed()) / std::max(1.0f, car->maxSpeed));
  bool grounded = car->groundedWheels() > 0;
  airTime_ = grounded ? 0 : airTime_ + dt;
  // Sliding: steering hard or the handbrake at speed; spinning: full throttle from a standstill.
  float slide = grounded ? Mathf::Clamp01((std::fabs(car->steerInput) * share - 0.3f) * 2 + (car->handbrakeInput ? share : 0)) : 0;
  float spin = grounded && car->throttleInput > 0.8f && share < 0.25f ? 1.0f - share * 4 : 0;
  // Leaving a kicker the tyres trail smoke for a moment.
  float trail = !grounded && airTime_ < 1.2f ? 1 : 0;
  float rate = 70 * std::max({slide, spin, trail});
  for (ParticleSystem* s : smoke_) s->emissionRate = rate;
  dust_->emissionRate = grounded ? 30 * share * share : 0;
  if (grounded && !wasGrounded_) {
    dust_->burst = 30;
    dust_->Play();
  }
  wasGrounded_ = grounded;
}

void VehicleEffects::OnCollisionEnter(const Collision& collision) {
  if (!sparks_ || collision.relativeVelocity.magnitude() < 3) return;
  if (!collision.contacts.empty()) sparks_->transform().SetPosition(collision.contacts.front().point);
  sparks_->burst = int(Mathf::Clamp(collision.relativeVelocity.magnitude() * 4, 10.0f, 60.0f));
  sparks_->Play();
}
