#pragma once
// The blast of an explosion: a burst of glowing fire that rises and fades, a few dark chunks
// thrown out that fall back under gravity, and the bang. It is built hidden; showing its object
// sets it off once. Without a screen (the null renderer) the object stays empty and costs nothing.
#include <string>

class GameObject;

class BlastEffect {
 public:
  static GameObject* Build(GameObject& parent, const std::string& name = "ExplosionOBj");
};
