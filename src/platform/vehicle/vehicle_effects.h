#pragma once
// What a driven vehicle throws up: tyre smoke when the tyres slide or spin and a trail as it
// leaves a kicker, dust from the rear wheels at speed, a cloud of dust under every wheel when it
// lands (as big as the landing was hard), and sparks where the body strikes something solid and
// for as long as it scrapes along the ground. Only drawn effects: a run without a screen (the
// null renderer) adds none of it, and the lower graphics qualities fewer particles.
#include "platform/core/component.h"
#include "platform/core/math.h"

class ParticleSystem;
class Rigidbody;
class VehicleController;

class VehicleEffects : public Component {
 public:
  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  bool Begin();
  VehicleController* car_ = nullptr;
  ParticleSystem* smoke_[2] = {nullptr, nullptr};
  ParticleSystem* dust_ = nullptr;
  ParticleSystem* sparks_ = nullptr;
  ParticleSystem* scrape_ = nullptr;
  ParticleSystem* landing_[4] = {nullptr, nullptr, nullptr, nullptr};  // under each wheel
  Rigidbody* body_ = nullptr;
  float fallSpeed_ = 0;
  bool wasGrounded_ = true;
  float airTime_ = 0;
  bool off_ = false;
};
