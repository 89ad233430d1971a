#pragma once
// A sound on a scene object. With playOnAwake it starts when its object is shown (and again
// each time it is shown); hiding or destroying the object stops it and its one-shots. Music is
// a looping source. Volumes multiply with the master volume of AudioListener.
#include <string>
#include <vector>

#include "platform/core/component.h"

class AudioSource : public Component {
 public:
  std::string clip;   // a file under assets/sounds ("engine.wav"), or a path
  float volume = 1;
  float pitch = 1;    // playback speed of the looping sound (an engine's revs)
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;

  void Play();
  void Stop();
  void PlayOneShot(const std::string& oneShotClip, float volumeScale = 1);
  bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  float Effective(float scale = 1) const;
  int voice_ = -1;
  float appliedVolume_ = -1;
  float appliedPitch_ = 1;
  struct OneShot {
    int voice;
    float scale;
  };
  std::vector<OneShot> oneShots_;
};
