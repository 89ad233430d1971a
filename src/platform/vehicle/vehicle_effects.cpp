#include "platform/vehicle/vehicle_effects.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

// How each kind of effect moves and looks.
struct EffectLook {
  float speed, spread, lifetime, startSize, endSize, gravity;
  Color start, end;
  int most;
};
const EffectLook kSmoke = {1.2f, 50, 1.6f, 1.0f, 3.6f, -0.6f, {0.95f, 0.95f, 0.95f, 0.9f}, {0.85f, 0.85f, 0.88f, 0}, 160};
const EffectLook kDust = {2, 70, 1.2f, 0.5f, 2.0f, 0.5f, {0.76f, 0.66f, 0.5f, 0.55f}, {0.8f, 0.72f, 0.58f, 0}, 120};
const EffectLook kSparks = {7, 80, 0.45f, 0.12f, 0.04f, 14, {1, 0.85f, 0.3f, 1}, {1, 0.3f, 0.05f, 0}, 120};
// A landing's dust rolls out low and wide from under a wheel.
const EffectLook kLandingDust = {5, 85, 1.4f, 0.7f, 2.8f, 0.8f, {0.78f, 0.7f, 0.56f, 0.7f}, {0.82f, 0.76f, 0.62f, 0}, 60};

ParticleSystem* Emitter(GameObject& parent, const std::string& name, const Vector3& at, const EffectLook& look) {
  GameObject* g = GameObject::Create(name, &parent);
  g->transform.localPosition = at;
  auto* p = g->AddComponent<ParticleSystem>();
  p->emissionRate = 0;
  p->loop = true;
  p->startSpeed = look.speed;
  p->spreadAngle = look.spread;
  p->lifetime = look.lifetime;
  p->startSize = look.startSize;
  p->endSize = look.endSize;
  p->gravity = look.gravity;  // negative: drifts up
  p->startColor = look.start;
  p->endColor = look.end;
  p->maxParticles = look.most;
  p->followsQuality = true;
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
  VehicleController* car = car_;
  float x = car->trackWidth * 0.5f, z = -car->wheelBase * 0.5f, y = -car->wheelRadius * 0.8f;
  for (int i = 0; i < 2; ++i) smoke_[i] = Emitter(*gameObject, i == 0 ? "Smoke L" : "Smoke R", {i == 0 ? -x : x, y, z}, kSmoke);
  dust_ = Emitter(*gameObject, "Dust", {0, y, z - 0.3f}, kDust);
  sparks_ = Emitter(*gameObject, "Sparks", {0, 0.1f, 0}, kSparks);
  scrape_ = Emitter(*gameObject, "Scrape", {0, 0.1f, 0}, kSparks);
  float front = car->wheelBase * 0.5f;
  for (int i = 0; i < 4; ++i)
    landing_[i] = Emitter(*gameObject, "Landing Dust " + std::to_string(i), {i % 2 == 0 ? -x : x, y, i < 2 ? front : -front},
                          kLandingDust);
  return true;
}

void VehicleEffects::Awake() {
  car_ = gameObject->GetComponent<VehicleController>();
  body_ = gameObject->GetComponent<Rigidbody>();
  off_ = Renderer::Current().isNull();
}

void VehicleEffects::Update() {
  VehicleController* car = car_;
  if (off_ || !car || !car->canControl() || !Begin()) {
    if (smoke_[0])
      for (ParticleSystem* p : {smoke_[0], smoke_[1], dust_, scrape_}) p->emissionRate = 0;
    return;
  }
  float dt = Time::deltaTime;
  float share = Mathf::Clamp01(std::fabs(car->speed()) / std::max(1.0f, car->maxSpeed));
  bool grounded = car->groundedWheels() > 0;
  airTime_ = grounded ? 0 : airTime_ + dt;
  // The tyres smoke while sliding and while spinning at full throttle from a standstill.
  float slide = car->Sliding();
  float spin = grounded && car->throttleInput > 0.8f && share < 0.25f ? 1.0f - share * 4 : 0;
  // Leaving a kicker the tyres trail smoke for a moment.
  float trail = !grounded && airTime_ < 1.2f ? 1 : 0;
  float rate = 70 * std::max({slide, spin, trail});
  for (ParticleSystem* s : smoke_) s->emissionRate = rate;
  dust_->emissionRate = grounded ? 30 * share * share : 0;
  Vector3 velocity = body_ ? body_->velocity() : Vector3::zero();
  if (!grounded) fallSpeed_ = std::max(fallSpeed_, -velocity.y);
  if (grounded && !wasGrounded_) {
    dust_->burst = 30;
    dust_->Play();
    // Every wheel on the ground kicks up its cloud where it touched: a hop a puff, a drop a cloud.
    float hard = Mathf::Clamp01((fallSpeed_ - 2) / 14);
    if (hard > 0)
      for (ParticleSystem* p : landing_) {
        p->burst = int(8 + 40 * hard);
        p->startSpeed = 2 + 5 * hard;
        p->Play();
      }
    fallSpeed_ = 0;
  }
  // The body scraping along the ground throws sparks from where it touches, for as long as it
  // slides: the point under the body's middle, on the ground it rests on.
  float slideSpeed = velocity.magnitude();
  bool scraping = body_ && body_->IsTouching() && slideSpeed > 4;
  RaycastHit hit;
  if (scraping && Physics::Raycast(transform().position() + transform().up() * 0.5f, transform().up() * -1.0f, hit, 2.5f)) {
    scrape_->transform().SetPosition(hit.point);
    scrape_->emissionRate = Mathf::Clamp(slideSpeed * 6, 30.0f, 200.0f);
  } else {
    scrape_->emissionRate = 0;
  }
  wasGrounded_ = grounded;
}

void VehicleEffects::OnCollisionEnter(const Collision& collision) {
  float impact = collision.relativeVelocity.magnitude();
  // A knock the player's pad feels: from a light one at 3 m/s to the strongest at 20 m/s.
  if (impact >= 3 && car_ && car_->canControl()) Input::Rumble(Mathf::Clamp01((impact - 3) / 17), 150);
  if (!sparks_ || impact < 3) return;
  if (!collision.contacts.empty()) sparks_->transform().SetPosition(collision.contacts.front().point);
  sparks_->burst = int(Mathf::Clamp(collision.relativeVelocity.magnitude() * 4, 10.0f, 60.0f));
  sparks_->Play();
}
