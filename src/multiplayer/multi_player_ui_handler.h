#pragma once
// The buttons of the race's win and lose pages: home, next (back to the character screen) and
// the publisher's more-games page.
#include "platform/core/component.h"

class multiPlayerUiHandler : public Component {
 public:
  void Home();
  void Next();
  void MoreGames();
  // Leaving the race from anywhere in the race scene (also the pause menu's multiplayer exit).
  static void LeaveRace(const char* scene);
};
