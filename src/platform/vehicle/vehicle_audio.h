#pragma once
// The sound of a driven vehicle: the engine's pitch and loudness follow its revs and the
// throttle, in the voice of its body (a bus knocks low, a buggy buzzes), the tyres squeal while
// they slide, wind rises with the speed through the air (on the road and in flight), and a
// landing thumps as hard as it hit. Silent while nobody drives it (parked vehicles cost nothing).
#include <string>

#include "platform/core/component.h"

class AudioSource;
class Rigidbody;
class VehicleController;

class VehicleAudio : public Component {
 public:
  // The engine's revs as a share of its range (0 idle, 1 the limiter), from road speed: the
  // gearbox climbs through four gears, each spanning a quarter of the top speed.
  static float EngineSpeed(float speed, float maxSpeed);
  // Playback speed of the engine loop at `engineSpeed` (0..1): an octave and a half from idle up.
  static float EnginePitch(float engineSpeed, float throttle);
  static float EngineVolume(float engineSpeed, float throttle);
  // Landing thump loudness for a vertical speed at touchdown (m/s): none under 2, full at 12.
  static float ThumpVolume(float impactSpeed);
  // Wind loudness (0..1) and playback speed at `airspeed` m/s: a whisper from 8, a roar by 60.
  static float WindVolume(float airspeed);
  static float WindPitch(float airspeed);

  float volume = 0.8f;
  // The engine's voice: its clip, and its pitch and loudness against the plain four-cylinder's.
  std::string engineClip = "synth/engine";
  float enginePitch = 1;
  float engineVolume = 1;

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Begin();
  VehicleController* car_ = nullptr;
  Rigidbody* body_ = nullptr;
  AudioSource* engine_ = nullptr;
  AudioSource* wind_ = nullptr;
  AudioSource* squeal_ = nullptr;
  AudioSource* oneShots_ = nullptr;
  bool wasGrounded_ = true;
  float fallSpeed_ = 0;
  float lastY_ = 0;
};
