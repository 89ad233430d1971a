/*
 * Plays clips on SDL_mixer channels. Open has to succeed first: it sizes the per-channel tables
 * and makes this the current device. Play takes a chunk from the cache or loads it, and returns a
 * voice number that packs the channel with its generation. Stop, SetVolume and SetPitch act only
 * while IsPlaying still recognises that number. EndFrame passes the listener's volume and pause on
 * to the mixer.
 */
#include "platform/audio/mixer_audio.h"

#include <atomic>
#include <cmath>

#include "platform/audio/sound_synth.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/audio/audio_listener.h"
#include "platform/core/log.h"
#include "platform/core/math.h"

namespace {
constexpr int kChannels = 32;

bool OpenMixer(bool dummy) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // Asking for the default device of a machine without sound cards makes ALSA print a page of
  // errors; with no device listed, go straight to the silent driver.
  if (!dummy && SDL_GetNumAudioDevices(0) <= 0) {
    SDL_SetError("no audio output device");
    // Each failure gives the audio subsystem back, so that the second attempt initialises it
    // afresh and picks up the driver variable set in between.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}
}  // namespace

// Replays a channel's clip at another speed: SDL_mixer hands the channel's next samples to this
// effect, which overwrites them with the clip read `pitch` samples per sample, wrapping round.
struct MixerAudio::Resampler {
  const int16_t* data = nullptr;
  std::size_t frames = 0;
  double position = 0;
  // Atomic because SetPitch writes it from the game while SDL's audio thread reads it in Apply.
  std::atomic<float> pitch{1};
  static void Apply(int, void* stream, int bytes, void* self) {
    auto& r = *static_cast<Resampler*>(self);
    auto* out = static_cast<int16_t*>(stream);
    // One stereo frame of 16-bit samples takes 2 * 2 = 4 bytes.
    int n = bytes / 4;
    float p = r.pitch.load();
    for (int i = 0; i < n && r.frames > 1; ++i) {
      // Blends neighbouring frames: position 10.25 gives 75% of frame 10 and 25% of frame 11, and
      // at pitch 1.5 the next position is 11.75. The last frame blends with frame 0, which keeps a
      // loop continuous.
      std::size_t a = std::size_t(r.position) % r.frames, b = (a + 1) % r.frames;
      float k = float(r.position - std::floor(r.position));
      for (int c = 0; c < 2; ++c) out[i * 2 + c] = int16_t(r.data[a * 2 + c] * (1 - k) + r.data[b * 2 + c] * k);
      r.position = std::fmod(r.position + p, double(r.frames));
    }
  }
};

MixerAudio::MixerAudio() = default;
MixerAudio::~MixerAudio() { Close(); }

bool MixerAudio::Open() {
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (!OpenMixer(false)) {
    // Copied now, because the second attempt can overwrite SDL's error text.
    std::string why = SDL_GetError();
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!OpenMixer(true)) {
      Log::Warning("Audio couldn't start (" + why + "); the game runs silently");
      Mix_Quit();
      return false;
    }
    Log::Warning("No audio device (" + why + "); the game runs silently");
  }
  Mix_AllocateChannels(kChannels);
  generation_.assign(kChannels, 0);
  playing_.assign(kChannels, nullptr);
  open_ = true;
  AudioDevice::SetCurrent(this);
  return true;
}

void MixerAudio::Close() {
  // Done first, so that later sounds go to the null device instead of a closed mixer.
  if (&AudioDevice::Current() == this) AudioDevice::SetCurrent(nullptr);
  if (!open_) return;
  // Channels are halted before the chunks are freed, as a playing channel still reads its chunk's
  // samples.
  Mix_HaltChannel(-1);
  for (auto& [_, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  chunks_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

Mix_Chunk* MixerAudio::Load(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  if (SoundSynth::IsSynth(clip)) {
    std::vector<int16_t> samples = SoundSynth::Make(clip);
    Mix_Chunk* chunk = nullptr;
    if (!samples.empty()) {
      // Mix_QuickLoad_RAW doesn't copy the samples, so they have to live as long as the chunk.
      // Growing the outer vector moves the inner ones, which leaves their buffers at the same
      // address.
      synthesised_.push_back(std::move(samples));
      auto& kept = synthesised_.back();
      chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(kept.data()), Uint32(kept.size() * sizeof(int16_t)));
    }
    if (!chunk) Log::Warning("Audio clip '" + clip + "' is not one the game makes");
    chunks_[clip] = chunk;
    return chunk;
  }
  std::string path = ResolveClip(clip);
  Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
  if (!chunk) Log::Warning("Audio clip '" + clip + "' couldn't be loaded" + (path.empty() ? "" : std::string(": ") + Mix_GetError()));
  // A failure is cached as null too, so a missing clip is searched for and warned about once, not
  // on every Play.
  chunks_[clip] = chunk;
  return chunk;
}

int MixerAudio::Play(const std::string& clip, float volume, bool loop) {
  if (!open_) return -1;
  Mix_Chunk* chunk = Load(clip);
  if (!chunk) return -1;
  // The first -1 asks for any free channel; as a loop count, -1 repeats without end and 0 plays
  // once.
  int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) return -1;  // every channel busy: the sound is dropped
  Mix_UnregisterAllEffects(ch);
  Mix_Volume(ch, static_cast<int>(Mathf::Clamp01(volume) * MIX_MAX_VOLUME));
  playing_[ch] = chunk;
  // The generation is held to 23 bits, so after the shift by 8 the voice still fits a non-negative
  // int, leaving -1 free to mean failure. Channel 5 in generation 3 gives 3 * 256 + 5 = 773, and
  // 773 & 0xff is 5 again.
  generation_[ch] = (generation_[ch] + 1) & 0x7fffff;
  return static_cast<int>(generation_[ch] << 8 | unsigned(ch));
}

void MixerAudio::Stop(int voice) {
  // An old number whose channel has moved on to another sound fails the check, so the new sound
  // isn't cut off.
  if (IsPlaying(voice)) Mix_HaltChannel(voice & 0xff);
}

bool MixerAudio::IsPlaying(int voice) const {
  if (!open_ || voice < 0) return false;
  int ch = voice & 0xff;
  if (ch >= kChannels || (generation_[ch] << 8 | unsigned(ch)) != unsigned(voice)) return false;
  // SDL_mixer counts a paused channel as playing, so voices stay valid through a pause.
  return Mix_Playing(ch) && Mix_GetChunk(ch) == playing_[ch];
}

void MixerAudio::SetVolume(int voice, float volume) {
  if (IsPlaying(voice)) Mix_Volume(voice & 0xff, static_cast<int>(Mathf::Clamp01(volume) * MIX_MAX_VOLUME));
}

void MixerAudio::SetPitch(int voice, float pitch) {
  if (!IsPlaying(voice)) return;
  int ch = voice & 0xff;
  if (resamplers_.size() < std::size_t(kChannels)) resamplers_.resize(kChannels);
  auto& r = resamplers_[std::size_t(ch)];
  Mix_Chunk* chunk = playing_[std::size_t(ch)];
  if (!r || r->data != reinterpret_cast<const int16_t*>(chunk->abuf)) {
    // Has to come before r is replaced, because a registered effect still points at the old
    // Resampler.
    Mix_UnregisterAllEffects(ch);
    // The previous voice's effect is gone with it; a fresh reader starts at the clip's beginning.
    r = std::make_unique<Resampler>();
    r->data = reinterpret_cast<const int16_t*>(chunk->abuf);
    r->frames = chunk->alen / 4;
    Mix_RegisterEffect(ch, &Resampler::Apply, nullptr, r.get());
  }
  // The lower bound keeps the reader moving forwards: 0 would repeat one frame for ever, and a
  // negative pitch would take the position below zero.
  r->pitch.store(Mathf::Clamp(pitch, 0.1f, 4.0f));
}

void MixerAudio::SetMaster(float volume, bool paused) {
  if (!open_) return;
  int m = static_cast<int>(Mathf::Clamp01(volume) * MIX_MAX_VOLUME);
  // This runs every frame, so only changes reach the mixer. master_ starts at -1, a value no
  // clamped volume gives, which makes the first call apply.
  if (m != master_) Mix_MasterVolume(m);
  master_ = m;
  if (paused != paused_) paused ? Mix_Pause(-1) : Mix_Resume(-1);
  paused_ = paused;
}

void MixerAudio::EndFrame() { SetMaster(AudioListener::volume, AudioListener::pause); }
