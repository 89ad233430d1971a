#pragma once
// Level data (ramp layouts, vehicle tables) as designers edit it: JSON files under assets/,
// handed to game code as Values so it never sees a JSON library.
#include <cstdint>
#include <string>

#include "platform/core/value.h"

class DataFile {
 public:
  // The assets folder: $JEXARO_ASSETS if set, else the source tree's assets/.
  static std::string AssetPath(const std::string& relative);
  // The parsed file, or null (with an error logged) when it is missing or not valid JSON.
  static Value Load(const std::string& path);
  static bool Exists(const std::string& path);
  // A file from outside: read only when it is a regular file of at most `maxBytes`; null with
  // `error` set (BoundedFile's reasons, or NotJson and the parser's) otherwise. Nothing is logged:
  // the caller names the file and says what it was for.
  static constexpr const char* NotJson = "not valid JSON";
  static Value LoadBounded(const std::string& path, std::uintmax_t maxBytes, std::string& error);
};
