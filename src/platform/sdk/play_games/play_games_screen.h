#pragma once
// The Play Games platform's own screen (achievements or a leaderboard) drawn over the game: a
// title, one line per entry ("Row1", "Row2", ...) and a "PlayGamesClose" button. It stays over
// scene loads until closed; showing another replaces it.
#include <string>
#include <vector>

#include "platform/core/component.h"

class PlayGamesScreen : public Component {
 public:
  std::string title;
  std::vector<std::string> rows;

  static PlayGamesScreen* Show(const std::string& title, const std::vector<std::string>& rows);
  void Close();
};
