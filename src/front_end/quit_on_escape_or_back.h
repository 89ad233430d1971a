#pragma once
// The back key (Escape on the desktop) quits the game from the screen that carries this.
#include "platform/core/component.h"

class QuitOnEscapeOrBack : public Component {
 public:
  void Update() override;
};
