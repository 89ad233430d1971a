#pragma once
// Packaged text resources: files shipped in the game's assets folder (the source tree's assets/
// unless the JEXARO_ASSETS environment variable names another folder).
#include <optional>
#include <string>

class Resources {
 public:
  static std::string AssetsPath();
  // The whole file at `relativePath` below the assets folder ("config/BaseData.txt"), or nothing
  // when it is missing or unreadable (logged). Paths that climb out of the folder are refused.
  static std::optional<std::string> LoadText(const std::string& relativePath);
};
