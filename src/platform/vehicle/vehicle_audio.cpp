/*
 * Turns a driven vehicle's motion into sound each frame. The static functions are pure mappings
 * from speed, revs, throttle or impact to pitch and loudness, and Update feeds them from the
 * controller and the body. Awake looks those two up, while the audio sources are made by Begin on
 * the first driven frame, so Update has to call it before touching any of them.
 */
#include "platform/vehicle/vehicle_audio.h"

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

float VehicleAudio::EngineSpeed(float speed, float maxSpeed) {
  float share = Mathf::Clamp01(std::fabs(speed) / std::max(1.0f, maxSpeed));
  const int gears = 4;
  float inGear = share * gears;
  // At top speed inGear is 4, and without the cap a fifth gear would drop the revs to 0.3; capped
  // at gear 3, within is 1 and the result 1. At half speed inGear is 2, so third gear starts at
  // 0.3.
  int gear = std::min(gears - 1, int(inGear));
  // Each gear revs from 30 % to the top of the range; the last one runs on to the limiter.
  float within = inGear - float(gear);
  return Mathf::Clamp01(gear == 0 ? within : 0.3f + 0.7f * within);
}

float VehicleAudio::EnginePitch(float engineSpeed, float throttle) {
  return 0.7f + 1.5f * Mathf::Clamp01(engineSpeed) + 0.1f * Mathf::Clamp01(std::fabs(throttle));
}

float VehicleAudio::EngineVolume(float engineSpeed, float throttle) {
  // The three parts add up to 1 at full revs and throttle; idling leaves 0.35.
  return Mathf::Clamp01(0.35f + 0.25f * Mathf::Clamp01(engineSpeed) + 0.4f * Mathf::Clamp01(std::fabs(throttle)));
}

float VehicleAudio::ThumpVolume(float impactSpeed) { return Mathf::Clamp01((impactSpeed - 2) / 10); }

float VehicleAudio::WindVolume(float airspeed) {
  float share = Mathf::Clamp01((airspeed - 8) / 52);
  // The power keeps the low end quiet: at 34 m/s the share is 0.5 but the loudness about 0.38.
  return std::pow(share, 1.4f);
}

float VehicleAudio::WindPitch(float airspeed) { return 0.7f + 0.8f * Mathf::Clamp01(airspeed / 60); }

void VehicleAudio::Begin() {
  auto loop = [&](const char* clip) {
    auto* s = gameObject->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = true;
    s->playOnAwake = false;
    s->volume = 0;
    return s;
  };
  engine_ = loop(engineClip.c_str());
  wind_ = loop("synth/wind");
  squeal_ = loop("synth/squeal");
  oneShots_ = gameObject->AddComponent<AudioSource>();
  oneShots_->playOnAwake = false;
  lastY_ = gameObject->transform.position().y;
}

void VehicleAudio::Awake() {
  car_ = gameObject->GetComponent<VehicleController>();
  body_ = gameObject->GetComponent<Rigidbody>();
}

void VehicleAudio::Update() {
  VehicleController* car = car_;
  bool driven = car && car->canControl();
  if (!driven) {
    if (engine_ && engine_->isPlaying()) OnDisable();
    return;
  }
  if (!engine_) Begin();
  float dt = Time::deltaTime;
  float y = gameObject->transform.position().y;
  // A frame with no time in it would divide by zero, so it counts as no vertical movement.
  float vy = dt > 1e-5f ? (y - lastY_) / dt : 0;
  lastY_ = y;

  float speed = car->speed();
  bool running = car->engineRunning();
  float revs = running ? EngineSpeed(speed, car->maxSpeed) : 0;
  if (running && !engine_->isPlaying()) engine_->Play();
  if (!running && engine_->isPlaying()) engine_->Stop();
  engine_->pitch = enginePitch * EnginePitch(revs, car->throttleInput);
  // The clamp sits inside the product, so a large engineVolume can't push the engine above the
  // overall volume.
  engine_->volume = volume * Mathf::Clamp01(engineVolume * EngineVolume(revs, car->throttleInput));

  // The wind hears the body's speed through the air, not the wheels': a falling or tumbling
  // vehicle roars as loud as one at the same speed on the road.
  float airspeed = body_ ? body_->velocity().magnitude() : std::fabs(speed);
  if (!wind_->isPlaying()) wind_->Play();
  wind_->volume = volume * 0.8f * WindVolume(airspeed);
  wind_->pitch = WindPitch(airspeed);

  bool grounded = car->groundedWheels() > 0;
  float slide = car->Sliding();
  // Once started the loop keeps running, and its volume alone fades it in and out with the slide.
  if (slide > 0.01f && !squeal_->isPlaying()) squeal_->Play();
  squeal_->volume = volume * slide * 0.6f;

  // The fastest fall of the flight is kept, because by the frame of touchdown the ground may
  // already have slowed the vehicle.
  if (!grounded) fallSpeed_ = std::max(fallSpeed_, -vy);
  if (grounded && !wasGrounded_) {
    // A fall at 7 m/s gives 0.5, and so a rumble argument of 260.
    float v = ThumpVolume(fallSpeed_);
    if (v > 0) oneShots_->PlayOneShot("synth/thump", v * volume);
    // The player's pad feels the landing as hard as it sounds.
    if (v > 0 && car->canControl()) Input::Rumble(v, 120 + static_cast<int>(280 * v));
    fallSpeed_ = 0;
  }
  wasGrounded_ = grounded;
}

void VehicleAudio::OnDisable() {
  // The loops are null until Begin has run.
  for (AudioSource* s : {engine_, wind_, squeal_})
    if (s) s->Stop();
}
