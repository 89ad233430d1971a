#pragma once
// The back key presses the screen's own back button: the first of `buttons` that can be
// pressed right now (a popup's close before the page's back).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Button;

class BackKey : public Component {
 public:
  std::vector<Ref<Button>> buttons;
  void Update() override;
};
