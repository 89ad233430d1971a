#pragma once
// Sound through SDL_mixer: clips are loaded once and played on 32 channels; the master volume
// and pause of AudioListener are applied every frame.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"

struct Mix_Chunk;

class MixerAudio : public AudioDevice, public EngineSystem {
 public:
  MixerAudio();
  ~MixerAudio() override;
  // Opens the audio device, or SDL's dummy driver when there is none (said once in the log);
  // false only when even that fails, and the game runs silently on the null device.
  bool Open();
  void Close();

  int Play(const std::string& clip, float volume, bool loop) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) const override;
  void SetVolume(int voice, float volume) override;
  void SetPitch(int voice, float pitch) override;
  void SetMaster(float volume, bool paused) override;
  void EndFrame() override;

 private:
  Mix_Chunk* Load(const std::string& clip);
  struct Resampler;
  bool open_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::vector<unsigned> generation_;  // per channel, so a reused channel is not taken for an old voice
  std::vector<Mix_Chunk*> playing_;
  std::vector<std::vector<int16_t>> synthesised_;  // the samples of the clips the game made
  std::vector<std::unique_ptr<Resampler>> resamplers_;  // per channel, for voices with a pitch
  int master_ = -1;
  bool paused_ = false;
};
