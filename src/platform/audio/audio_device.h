#pragma once
// The sound output. Headless runs (and tests) use the null device, which plays nothing: a
// looping sound counts as playing until it is stopped, a one-shot as finished at once. The
// window opens the SDL_mixer device, which falls back to SDL's silent dummy driver when the
// machine has no audio device.
#include <string>

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Starts `clip` (a file under assets/sounds, or a path); answers a voice, or -1.
  virtual int Play(const std::string& clip, float volume, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  // Playback speed of a voice: 2 plays an octave higher and twice as fast (an engine's revs).
  virtual void SetPitch(int /*voice*/, float /*pitch*/) {}
  // Master volume and pause, applied to every voice.
  virtual void SetMaster(float volume, bool paused) = 0;

  static AudioDevice& Current();
  static void SetCurrent(AudioDevice* device);  // null: back to the null device
  // A clip's file ("synth/..." clips are made by the game, see SoundSynth): the path as given when it exists, else under assets/sounds (trying .wav,
  // .ogg and .mp3); "" when none is found.
  static std::string ResolveClip(const std::string& name);
};
