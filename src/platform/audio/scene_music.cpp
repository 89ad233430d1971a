/*
 * Attaches a looping source to the holder and starts it at once if the holder is active and the
 * source silent.
 */
#include "platform/audio/scene_music.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"

AudioSource* SceneMusic::Add(GameObject& holder, const std::string& clip) {
  auto* music = holder.AddComponent<AudioSource>();
  music->clip = clip;
  music->loop = true;
  music->volume = kVolume;
  music->playOnAwake = true;
  if (holder.activeInHierarchy() && !music->isPlaying()) music->Play();
  return music;
}
