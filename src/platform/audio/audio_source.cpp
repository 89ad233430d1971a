/*
 * Maps a source's settings to voices of the current audio device. Play owns one main voice, while
 * one-shots are kept in a list with their own volume scale. Update drops finished one-shots and
 * sends pitch and volume on only when they differ from the last applied values.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

// Clamped after multiplying, so volume 0.8 with scale 2 plays at 1 and not 1.6.
float AudioSource::Effective(float scale) const { return mute ? 0.0f : Mathf::Clamp01(volume * scale); }

void AudioSource::Play() {
  auto& dev = AudioDevice::Current();
  // The old voice is stopped first; its number is about to be overwritten, and a loop would then
  // play on with nothing left to stop it.
  if (voice_ >= 0) dev.Stop(voice_);
  voice_ = clip.empty() ? -1 : dev.Play(clip, Effective(), loop);
  appliedVolume_ = Effective();
  // A new voice starts at normal speed, so the device hears about pitch only when it isn't 1.
  appliedPitch_ = 1;
  if (voice_ >= 0 && pitch != 1) dev.SetPitch(voice_, appliedPitch_ = pitch);
}

void AudioSource::Stop() {
  auto& dev = AudioDevice::Current();
  if (voice_ >= 0) dev.Stop(voice_);
  voice_ = -1;
  for (auto& s : oneShots_) dev.Stop(s.voice);
  oneShots_.clear();
}

void AudioSource::PlayOneShot(const std::string& oneShotClip, float volumeScale) {
  if (oneShotClip.empty()) return;
  int v = AudioDevice::Current().Play(oneShotClip, Effective(volumeScale), false);
  if (v >= 0) oneShots_.push_back({v, volumeScale});
}

bool AudioSource::isPlaying() const { return voice_ >= 0 && AudioDevice::Current().IsPlaying(voice_); }

void AudioSource::OnEnable() {
  if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() { Stop(); }
// Harmless after OnDisable, since Stop forgets the voices it has ended.
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Update() {
  auto& dev = AudioDevice::Current();
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [&](const OneShot& s) { return !dev.IsPlaying(s.voice); }),
                  oneShots_.end());
  if (voice_ >= 0 && pitch != appliedPitch_) dev.SetPitch(voice_, appliedPitch_ = pitch);
  // Muting shows up here as a drop to 0, so it reaches running voices without restarting them.
  if (Effective() == appliedVolume_) return;
  appliedVolume_ = Effective();
  if (voice_ >= 0) dev.SetVolume(voice_, appliedVolume_);
  for (auto& s : oneShots_) dev.SetVolume(s.voice, Effective(s.scale));
}

static const bool registered = [] {
  Registry::Class<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("mute", &AudioSource::mute)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop)
      .Op("isPlaying", &AudioSource::isPlaying);
  Registry::Class<AudioListener>("AudioListener").Static("volume", &AudioListener::volume).Static("pause", &AudioListener::pause);
  return true;
}();
