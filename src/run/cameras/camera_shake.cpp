/*
 * Turns the driven vehicle's touchdown into a fading jolt of the picture. The physics step tracks
 * time in the air, measures the velocity change over the first steps on the ground and passes it
 * to Kick, which starts or strengthens the shake. LateUpdate then advances the shake's clock and
 * adds Offset and Turn to the camera's pose; both are scaled by Envelope, so they fade out
 * together.
 */
#include "run/cameras/camera_shake.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

// An impact of 12 gives (12 - 4) / 16 = 0.5, which Duration turns into 0.5 seconds.
float CameraShake::Strength(float impact) { return Mathf::Clamp01((impact - 4) / 16); }

float CameraShake::Duration(float s) { return s <= 0 ? 0 : 0.35f + 0.3f * Mathf::Clamp01(s); }

float CameraShake::Envelope() const {
  if (strength <= 0 || duration_ <= 0 || elapsed_ >= duration_) return 0;
  // Squared, the fade is steep at first: halfway through, a quarter of the strength is left.
  float left = 1 - elapsed_ / duration_;
  return strength * left * left;
}

Vector3 CameraShake::Offset() const {
  float e = Envelope();
  if (e <= 0) return Vector3::zero();
  // A few sines of unrelated frequencies make a jolt that never repeats within the shake.
  float t = elapsed_;
  float x = std::sin(t * 71.0f) * 0.6f + std::sin(t * 113.0f + 1.3f) * 0.4f;
  float y = std::sin(t * 89.0f + 0.7f) * 0.7f + std::sin(t * 47.0f + 2.1f) * 0.3f;
  float z = std::sin(t * 61.0f + 2.9f) * 0.5f;
  return Vector3(x, y, z) * (kMostOffset * e);
}

Quaternion CameraShake::Turn() const {
  float e = Envelope();
  if (e <= 0) return Quaternion::identity();
  float t = elapsed_;
  return Quaternion::Euler(std::sin(t * 67.0f + 0.4f) * kMostTurn * e, 0, std::sin(t * 53.0f + 1.7f) * kMostTurn * e);
}

void CameraShake::Kick(float impact) {
  float s = Strength(impact);
  // A running shake gives way only to one stronger than its starting strength, however far it has
  // faded.
  if (!enabled || s <= strength * (Envelope() > 0 ? 1.0f : 0.0f)) return;
  // Restarts within a running shake are not counted again.
  if (Envelope() <= 0) ++landings;
  strength = s;
  elapsed_ = 0;
  duration_ = Duration(s);
}

void CameraShake::FixedUpdate() {
  VehicleController* car = vehicleCamera ? vehicleCamera->playerCar.get() : nullptr;
  // Another vehicle starts with no flight time, so its velocity is not compared with the previous
  // one's.
  if (car != car_) {
    car_ = car;
    body_ = car ? car->gameObject->GetComponent<Rigidbody>() : nullptr;
    flight_ = 0;
    measuring_ = 0;
  }
  if (!car_ || !body_ || !car_->canControl()) return;
  float dt = Time::fixedDeltaTime;
  Vector3 v = body_->velocity();
  bool air = car_->groundedWheels() == 0;
  if (measuring_ > 0) {
    // What the ground did to the velocity since the last step in the air, gravity set aside.
    float steps = float(kImpactSteps - measuring_ + 1);
    Vector3 change = v - airVelocity_ - Physics::gravity * (dt * steps);
    lastImpact = std::max(lastImpact, change.magnitude());
    Kick(lastImpact);
    --measuring_;
  }
  if (air) {
    flight_ += dt;
    airVelocity_ = v;
    return;
  }
  // Shorter hops fall through and only reset the flight time.
  if (flight_ >= kMinFlight) {
    measuring_ = kImpactSteps;
    lastImpact = 0;
    Vector3 change = v - airVelocity_ - Physics::gravity * dt;
    lastImpact = change.magnitude();
    Kick(lastImpact);
    --measuring_;
  }
  flight_ = 0;
}

void CameraShake::LateUpdate() {
  // Only while the vehicle camera places the picture afresh every frame, or the jolts would add up.
  if (Envelope() <= 0 || !vehicleCamera || !vehicleCamera->playerCar) return;
  elapsed_ += Time::deltaTime;
  Transform& self = transform();
  self.SetPosition(self.position() + self.rotation() * Offset());
  self.SetRotation(self.rotation() * Turn());
}

static const bool registered = [] {
  Registry::Class<CameraShake>("CameraShake")
      .Field("enabled", &CameraShake::enabled)
      .Field("lastImpact", &CameraShake::lastImpact)
      .Field("strength", &CameraShake::strength)
      .Field("landings", &CameraShake::landings);
  return true;
}();
