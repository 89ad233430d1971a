#pragma once
// Background music of a scene: a looping source that starts with the scene (or when its object
// is shown) and stops when the scene unloads or the object is hidden (the results screens hide
// the run's music). At the music level under the master volume.
#include <string>

class AudioSource;
class GameObject;

class SceneMusic {
 public:
  static constexpr float kVolume = 0.45f;
  static AudioSource* Add(GameObject& holder, const std::string& clip);
};
