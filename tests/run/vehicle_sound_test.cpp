// What a driven vehicle sounds like: its engine in the voice of its body (a bus knocks low, a
// buggy buzzes, a muscle car burbles), and wind that rises with its speed through the air,
// falling or driving. Heard through a device that keeps every voice's clip, loudness and pitch.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/audio/audio_device.h"
#include "platform/audio/sound_synth.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_audio.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"
#include "run/vehicle_templates.h"
#include "support/log_watch.h"

namespace {

struct Ears : AudioDevice {
  struct Voice {
    std::string clip;
    float volume = 0, pitch = 1;
    bool playing = false;
  };
  std::map<int, Voice> voices;
  int next = 0;
  int Play(const std::string& clip, float volume, bool loop) override {
    voices[++next] = {clip, volume, 1, loop};
    return next;
  }
  void Stop(int voice) override { voices[voice].playing = false; }
  bool IsPlaying(int voice) const override {
    auto it = voices.find(voice);
    return it != voices.end() && it->second.playing;
  }
  void SetVolume(int voice, float volume) override { voices[voice].volume = volume; }
  void SetPitch(int voice, float pitch) override { voices[voice].pitch = pitch; }
  void SetMaster(float, bool) override {}
  // The voice playing `clip` now, or null.
  const Voice* Playing(const std::string& clip) const {
    for (auto& [id, v] : voices)
      if (v.playing && v.clip == clip) return &v;
    return nullptr;
  }
  const Voice* Engine() const {
    for (auto& [id, v] : voices)
      if (v.playing && v.clip.rfind("synth/engine", 0) == 0) return &v;
    return nullptr;
  }
};

class VehicleSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    Physics::gravity = Physics::defaultGravity();
    VehicleSettings::Get().ResetToDefaults();
    Engine::Get().frameTime = Time::fixedDeltaTime;  // one physics step a frame
    AudioDevice::SetCurrent(&ears);
    logs.Start();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform.SetPosition({0, -1, 0});
    ground->AddComponent<BoxCollider>()->size = {60, 2, 600};
  }
  void TearDown() override {
    logs.Check();
    Engine::Get().Reset();
    AudioDevice::SetCurrent(nullptr);
    VehicleSettings::Get().ResetToDefaults();
  }

  // The named vehicle of the shipped table, driven, its engine running, `height` above the ground.
  VehicleController* Driven(const std::string& name, float height = 0) {
    VehicleSpec spec;
    for (const VehicleSpec& s : VehicleTemplates::LoadSpecs())
      if (s.name == name) spec = s;
    EXPECT_EQ(spec.name, name);
    GameObject* root = GameObject::Create(name);
    root->transform.SetPosition({0, height + 0.6f, -200});
    VehicleTemplates::BuildWithoutDriver(*root, spec);
    auto* car = root->GetComponent<VehicleController>();
    car->SetCanControl(true);
    car->externalInput = true;
    car->StartEngine();
    return car;
  }

  Ears ears;
  LogWatch logs;
};

// Each body has its own engine voice, and at the same revs a bus sounds lower than a buggy.
TEST_F(VehicleSoundTest, TheEngineSoundsByBodyType) {
  const struct {
    const char* vehicle;
    const char* body;
    const char* clip;
  } cases[] = {{"C1", "saloon", "synth/engine"},
               {"C13", "muscle", "synth/engine_v8"},
               {"C14", "buggy", "synth/engine_buggy"},
               {"C15", "sports", "synth/engine_sport"},
               {"C26", "bus", "synth/engine_diesel"}};
  std::map<std::string, float> idlePitch;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vehicle);
    VehicleController* car = Driven(c.vehicle);
    Engine::Get().Step(30);  // standing, engine idling
    const Ears::Voice* engine = ears.Engine();
    ASSERT_NE(engine, nullptr) << "no engine heard";
    EXPECT_EQ(engine->clip, c.clip) << c.body;
    EXPECT_GT(engine->volume, 0);
    idlePitch[c.body] = engine->pitch;
    EXPECT_FALSE(SoundSynth::Make(c.clip).empty()) << "the synthesiser makes " << c.clip;
    GameObject::Destroy(car->gameObject);
    Engine::Get().Step(1);
    EXPECT_EQ(ears.Engine(), nullptr) << "the engine falls silent with its vehicle";
  }
  EXPECT_LT(idlePitch["bus"], idlePitch["buggy"]) << "a bus idles lower than a buggy";
  EXPECT_LT(idlePitch["bus"], idlePitch["saloon"]);
  // Five voices, five different sounds.
  for (const auto& a : cases)
    for (const auto& b : cases)
      if (std::string(a.clip) < b.clip) EXPECT_NE(SoundSynth::Make(a.clip), SoundSynth::Make(b.clip)) << a.clip << " " << b.clip;
}

// Falling from a height the wind roars louder and higher the faster the vehicle drops, though
// its wheels never turn; standing it is silent; the formula rises from a whisper to a roar.
TEST_F(VehicleSoundTest, TheWindRisesWithTheSpeedThroughTheAir) {
  EXPECT_EQ(VehicleAudio::WindVolume(0), 0);
  EXPECT_EQ(VehicleAudio::WindVolume(8), 0);
  EXPECT_GT(VehicleAudio::WindVolume(30), 0.2f);
  EXPECT_NEAR(VehicleAudio::WindVolume(60), 1, 1e-5f);
  EXPECT_NEAR(VehicleAudio::WindVolume(200), 1, 1e-5f);

  VehicleController* car = Driven("C1", 120);
  auto* body = car->GetComponent<Rigidbody>();
  float lastVolume = -1, lastPitch = 0;
  for (int second = 1; second <= 4; ++second) {
    Engine::Get().Advance(1.0);
    ASSERT_EQ(car->groundedWheels(), 0) << "still falling";
    const Ears::Voice* wind = ears.Playing("synth/wind");
    ASSERT_NE(wind, nullptr);
    float airspeed = body->velocity().magnitude();
    SCOPED_TRACE(std::to_string(airspeed) + " m/s");
    if (second >= 2) {
      EXPECT_GT(wind->volume, lastVolume) << "louder as it falls faster";
      EXPECT_GT(wind->pitch, lastPitch) << "higher as it falls faster";
    }
    lastVolume = wind->volume;
    lastPitch = wind->pitch;
  }
  EXPECT_GT(lastVolume, 0.2f) << "a fall at well over 30 m/s roars";
  Engine::Get().Advance(8.0);  // down, and come to rest
  ASSERT_GT(car->groundedWheels(), 0);
  const Ears::Voice* wind = ears.Playing("synth/wind");
  ASSERT_NE(wind, nullptr);
  EXPECT_LT(wind->volume, 0.01f) << "at rest the wind is still";
}

}  // namespace
