/*
 * Simulates a particle effect on the CPU. Play fills a carry of owed particles with the burst, and
 * each Update moves and expires the live ones, adds the frame's share of emissionRate to the carry
 * and spawns its whole units. Stop only ends the topping up; playing_ drops once the last particle
 * has expired.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/render/quality_settings.h"

float ParticleSystem::QualityShare(int level) {
  static const float kShare[QualitySettings::kLevelCount] = {0.25f, 0.35f, 0.5f, 0.75f, 1.0f, 1.0f};
  return kShare[std::clamp(level, 0, QualitySettings::kLevelCount - 1)];
}

void ParticleSystem::Play() {
  playing_ = true;
  emitting_ = true;
  playTime_ = 0;
  float share = followsQuality ? QualityShare(QualitySettings::GetQualityLevel()) : 1.0f;
  // The burst waits here for the next Update: 10 asked at level 0 gives 2.5, rounded to 3.
  emitCarry_ = std::round(static_cast<float>(burst) * share);
}

void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::OnEnable() {
  if (playOnAwake && !playing_) Play();
}

float ParticleSystem::NextRandom() {
  // Each effect has its own small generator so effects do not draw on the game's random source.
  seed_ = seed_ * 1664525u + 1013904223u;
  // The top 24 bits over 2^24 fit a float exactly, so the result stays below 1.
  return static_cast<float>(seed_ >> 8) / 16777216.0f;
}

void ParticleSystem::Update() {
  float dt = Time::deltaTime;
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [&](const Particle& p) { return p.age >= lifetime; }),
                   particles_.end());
  if (!playing_) return;
  playTime_ += dt;
  if (!loop && playTime_ >= duration) emitting_ = false;
  // Fractions carry over: 20 a second at 0.02 s adds 0.4, so the first particle comes on the third
  // frame.
  if (emitting_) emitCarry_ += emissionRate * dt * (followsQuality ? QualityShare(QualitySettings::GetQualityLevel()) : 1.0f);
  Vector3 origin = transform().position();
  Quaternion rot = transform().rotation();
  while (emitCarry_ >= 1 && static_cast<int>(particles_.size()) < maxParticles) {
    emitCarry_ -= 1;
    float yaw = NextRandom() * 2 * Mathf::PI;
    float tilt = NextRandom() * spreadAngle * Mathf::Deg2Rad;
    // Tilt leans away from local up by at most spreadAngle; yaw turns around it.
    Vector3 dir{std::sin(tilt) * std::cos(yaw), std::cos(tilt), std::sin(tilt) * std::sin(yaw)};
    particles_.push_back({origin, rot * dir * startSpeed, 0});
  }
  if (emitCarry_ >= 1) emitCarry_ = 0;  // at the cap: drop what could not be emitted
  if (!emitting_ && particles_.empty()) playing_ = false;
}

static const bool registered = [] {
  Registry::Class<ParticleSystem>("ParticleSystem")
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("loop", &ParticleSystem::loop)
      .Op("Play", &ParticleSystem::Play)
      .Op("Stop", &ParticleSystem::Stop)
      .Op("isPlaying", &ParticleSystem::isPlaying)
      .Op("particleCount", &ParticleSystem::particleCount);
  return true;
}();
