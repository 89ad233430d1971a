#pragma once
// What a driven vehicle throws up: tyre smoke when the tyres slide or spin and a trail as it
// leaves a kicker, dust from the rear wheels at speed, a puff when it lands, and sparks where the
// body scrapes or strikes something solid. Only drawn effects: a run without a screen (the null
// renderer) adds none of it.
#include "platform/core/component.h"
#include "platform/core/math.h"

class ParticleSystem;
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
  bool wasGrounded_ = true;
  float airTime_ = 0;
  bool off_ = false;
};
