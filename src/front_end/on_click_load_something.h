#pragma once
// A button that loads a scene or opens a web link, set up in the scene.
#include <string>

#include "platform/core/component.h"

class OnClickLoadSomething : public Component {
 public:
  enum ResourceType { Scene = 0, Web = 1 };
  int ResourceTypeToLoad = Scene;
  std::string ResourceToLoad;

  void OnClick();
};
