#pragma once
// Shows one obstacle set, chosen at random, out of `pipes`, and hides the others.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

class RandomSelector : public Component {
 public:
  std::vector<Ref<GameObject>> pipes;

  void Start() override;
};
