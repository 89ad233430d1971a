#pragma once
// A simple particle effect (dust, sparks, confetti): particles are emitted at the object at
// `emissionRate` a second, fly off along its up direction within a cone, fall with `gravity`
// and fade out over `lifetime`. They are drawn as small camera-facing squares. The simulation
// is part of the component, so headless runs have the same particles.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
  };

  bool playOnAwake = true;
  bool loop = true;
  float duration = 1.0f;        // seconds of emission of a non-looping effect
  float emissionRate = 20;      // particles a second
  int burst = 0;                // particles emitted at once when playing starts
  float lifetime = 1.0f;
  float startSpeed = 3;
  float spreadAngle = 25;       // degrees around the object's up
  float startSize = 0.3f;
  float endSize = 0.1f;
  float gravity = 0;            // metres per second squared, down
  Color startColor = Color::white();
  Color endColor = {1, 1, 1, 0};
  int maxParticles = 500;
  std::string texture = "gen/puff";  // a soft round puff; "" for plain squares (confetti)
  // An effect that is only decoration (a vehicle's dust and sparks) emits fewer particles at the
  // lower graphics quality levels: QualityShare of what it asks for.
  bool followsQuality = false;
  static float QualityShare(int level);

  void Play();
  void Stop();          // stops emitting; particles in flight live out their lifetime
  void Clear();
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  void OnEnable() override;
  void Update() override;

 private:
  float NextRandom();
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float playTime_ = 0;
  float emitCarry_ = 0;
  uint32_t seed_ = 12345;
};
