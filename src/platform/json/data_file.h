#pragma once
// Level data (ramp layouts, vehicle tables) as designers edit it: JSON files under assets/,
// handed to game code as Values so it never sees a JSON library.
#include <string>

#include "platform/core/value.h"

class DataFile {
 public:
  // The assets folder: $JEXARO_ASSETS if set, else the source tree's assets/.
  static std::string AssetPath(const std::string& relative);
  // The parsed file, or null (with an error logged) when it is missing or not valid JSON.
  static Value Load(const std::string& path);
  static bool Exists(const std::string& path);
};
