#pragma once
// The back key's button on a page or popup: the back key (Escape, the phone's back key) presses
// the back button of the topmost page on screen that has one.
#include "platform/core/component.h"
#include "platform/core/object.h"

class Button;

class BackButton : public Component {
 public:
  Ref<Button> button;

  // Presses the back button of the topmost shown page that has one; false when none could be.
  static bool PressTopmost();
  // A shown page or popup with a back button is on screen.
  static bool AnyShown();
};
