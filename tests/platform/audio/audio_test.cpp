// Sounds on scene objects: they play while their object is shown and stop when it is hidden,
// on the silent null device of headless runs and on SDL_mixer (here on SDL's dummy driver).
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/mixer_audio.h"
#include "platform/audio/scene_music.h"
#include "platform/audio/sound_synth.h"
#include "platform/core/scene_manager.h"
#include "scenes/menu_scene.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "support/game_process.h"

namespace {

// A second of a 440 Hz tone, 16-bit mono.
void WriteTone(const std::string& path) {
  // With as many samples as the rate, the tone lasts exactly one second; at two bytes a sample the
  // data is 44100 bytes.
  const uint32_t rate = 22050, samples = rate;
  std::ofstream out(path, std::ios::binary);
  // The numbers go out in the machine's own byte order, which is the order WAV wants on a
  // little-endian machine.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // A RIFF size leaves out its own first eight bytes: 36 bytes of the remaining header plus 44100
  // of data make 44136.
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  // Half of the wave is negative, so each value goes through int16_t first: -8000 then becomes
  // 57536, the same 16 bits. Casting a negative double straight to an unsigned type is undefined.
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * 3.14159 * 440 / rate))));
}

class AudioTest : public ::testing::Test {
 protected:
  // The engine and the listener's volume and pause are global, so each test starts by putting them
  // back. The tone has to be on disk before any source tries to play it.
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    AudioListener::volume = 1;
    AudioListener::pause = false;
    clip = dir.path() + "/tone.wav";
    WriteTone(clip);
  }
  // TearDown runs before the fixture's members are destroyed, so the engine is reset while the
  // folder holding the clip still exists.
  void TearDown() override {
    Engine::Get().Reset();
    AudioListener::volume = 1;
  }
  AudioSource* Source(bool loop, bool playOnAwake = true) {
    GameObject* g = GameObject::Create("Speaker");
    g->SetActive(false);  // configured before it wakes, as a scene builder does
    auto* s = g->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = loop;
    s->playOnAwake = playOnAwake;
    g->SetActive(true);
    return s;
  }
  TempDir dir;
  std::string clip;
};

TEST_F(AudioTest, ASourcePlaysWhileItsObjectIsShown) {
  AudioSource* music = Source(true);
  EXPECT_TRUE(music->isPlaying());
  music->gameObject->SetActive(false);
  EXPECT_FALSE(music->isPlaying());
  music->gameObject->SetActive(true);
  EXPECT_TRUE(music->isPlaying());
  music->Stop();
  EXPECT_FALSE(music->isPlaying());

  // With playOnAwake off, showing the object isn't enough: the source stays silent until Play is
  // called.
  AudioSource* quiet = Source(true, false);
  EXPECT_FALSE(quiet->isPlaying());
  quiet->Play();
  EXPECT_TRUE(quiet->isPlaying());
}

TEST_F(AudioTest, TheMixerPlaysStopsAndFollowsTheMasterVolumeEvenWithoutASoundCard) {
  // SDL looks at this variable when its audio starts, so it must be set before Open.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    // The mixer lives in a block of its own, so that the checks after the block run once it has
    // been destroyed.
    MixerAudio mixer;
    ASSERT_TRUE(mixer.Open());
    Engine::Get().AddSystem(&mixer);
    EXPECT_EQ(&AudioDevice::Current(), &mixer);

    AudioSource* engineSound = Source(true);
    EXPECT_TRUE(engineSound->isPlaying());
    engineSound->PlayOneShot(clip, 0.5f);
    // Play returns a voice number that IsPlaying and Stop take; a clip that can't be loaded gives
    // -1 instead.
    int shot = mixer.Play(clip, 1, false);
    EXPECT_TRUE(mixer.IsPlaying(shot));  // a second long: still playing
    mixer.Stop(shot);
    EXPECT_FALSE(mixer.IsPlaying(shot));
    engineSound->gameObject->SetActive(false);
    EXPECT_FALSE(engineSound->isPlaying());

    AudioListener::volume = 0.5f;
    // The listener's volume reaches the mixer when a frame runs. Passing -1 to Mix_MasterVolume
    // only asks for the value, and half of SDL_mixer's maximum of 128 is 64.
    Engine::Get().Step(1);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME / 2);

    EXPECT_EQ(mixer.Play("no-such-sound", 1, false), -1);
    EXPECT_TRUE(Log::Contains("Audio clip 'no-such-sound' couldn't be loaded"));
    // The engine was given the mixer's address, so it is reset before the block ends and the mixer
    // goes away.
    Engine::Get().Reset();
  }
  // Closed, the mixer hands back to the null device.
  int loop = AudioDevice::Current().Play(clip, 1, true);
  // The null device makes no sound but still keeps count: a looped voice plays until it is
  // stopped, while a single shot is already over when asked.
  EXPECT_TRUE(AudioDevice::Current().IsPlaying(loop));
  EXPECT_FALSE(AudioDevice::Current().IsPlaying(AudioDevice::Current().Play(clip, 1, false)));
  AudioDevice::Current().Stop(loop);
  unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, TheGameMakesItsOwnClipsAndTheMixerPlaysThemAtAPitch) {
  for (const char* name : {"engine", "wind", "squeal", "thump", "explosion", "click", "music_menu", "music_run", "music_results", "jingle_win", "jingle_lose"}) {
    auto samples = SoundSynth::Make(std::string("synth/") + name);
    ASSERT_FALSE(samples.empty()) << name;
    // Stereo samples come as left and right in turn, so an odd count would leave half a pair at
    // the end.
    EXPECT_EQ(samples.size() % 2, 0u) << "stereo";
    int peak = 0;
    for (int16_t v : samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 3000) << name << " is audible";
    EXPECT_EQ(samples, SoundSynth::Make(std::string("synth/") + name)) << "the same every time";
  }
  // An unknown name gives no samples at all, which is how the mixer's refusal of the same name
  // further down comes about.
  EXPECT_TRUE(SoundSynth::Make("synth/kazoo").empty());
  // The engine loop is one second of whole cycles of every partial, so it repeats seamlessly.
  EXPECT_EQ(SoundSynth::Make("synth/engine").size(), std::size_t(SoundSynth::kRate) * 2);

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    MixerAudio mixer;
    ASSERT_TRUE(mixer.Open());
    Engine::Get().AddSystem(&mixer);
    int voice = mixer.Play("synth/engine", 1, true);
    ASSERT_TRUE(mixer.IsPlaying(voice));
    // The pitch goes up and then down on a voice that is already running; the same voice number
    // must still be playing afterwards. The voice loops so that it can't simply run out in
    // between.
    mixer.SetPitch(voice, 1.8f);
    mixer.SetPitch(voice, 0.9f);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    mixer.Stop(voice);
    EXPECT_EQ(mixer.Play("synth/kazoo", 1, false), -1);
    EXPECT_TRUE(Log::Contains("Audio clip 'synth/kazoo' is not one the game makes"));
    Engine::Get().Reset();
  }
  unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, SceneMusicStartsWithItsSceneAndStopsWhenTheSceneGoesOrTheMusicIsHidden) {
  SceneManager::Register("WithMusic", 90, [](Scene&) { SceneMusic::Add(*GameObject::Create("Music"), "synth/music_run"); });
  SceneManager::Register("Quiet", 91, [](Scene&) { GameObject::Create("Nothing"); });
  SceneManager::Register("Menu", 92, BuildMenuScene);
  // Looks for a looping source whose object isn't being destroyed, so single sounds don't count.
  // If there were several, the last one visited would win.
  auto music = [] {
    AudioSource* found = nullptr;
    Engine::Get().ForEachObject([&](GameObject& g) {
      if (auto* s = g.GetComponent<AudioSource>(); s && s->loop && !g.IsBeingDestroyed()) found = s;
    });
    return found;
  };
  SceneManager::LoadScene("WithMusic");
  // A load takes effect at the end of a frame, so the scene's objects exist only after this step.
  Engine::Get().Step(1);
  ASSERT_NE(music(), nullptr);
  EXPECT_TRUE(music()->isPlaying());
  EXPECT_EQ(music()->volume, SceneMusic::kVolume);
  // This pointer is good only while its scene is loaded; after the next load the music is looked
  // up afresh.
  AudioSource* run = music();
  run->gameObject->SetActive(false);
  EXPECT_FALSE(run->isPlaying()) << "the results screens hide the run's music";
  run->gameObject->SetActive(true);
  EXPECT_TRUE(run->isPlaying());

  SceneManager::LoadScene("Quiet");
  Engine::Get().Step(1);
  EXPECT_EQ(music(), nullptr) << "the music went with its scene";

  SceneManager::LoadScene("Menu");
  Engine::Get().Step(1);
  ASSERT_NE(music(), nullptr);
  EXPECT_EQ(music()->clip, "synth/music_menu");
  EXPECT_TRUE(music()->isPlaying());
}

}  // namespace
