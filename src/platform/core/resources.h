#pragma once
// Packaged text resources: files shipped in the game's assets folder. That folder is the one the
// JEXARO_ASSETS environment variable names; else, for an installed game, <prefix>/share/jexaro/assets
// beside the executable's <prefix>/bin; else the source tree's assets/ (a build tree).
#include <optional>
#include <string>

class Resources {
 public:
  static std::string AssetsPath();
  // The folder `shareRelative` below <prefix>/share/jexaro of an installed executable at
  // `executable` (<prefix>/bin/NAME), when that folder exists; empty otherwise.
  static std::string InstalledFolder(const std::string& executable, const std::string& shareRelative);
  // The whole file at `relativePath` below the assets folder ("config/BaseData.txt"), or nothing
  // when it is missing or unreadable (logged). Paths that climb out of the folder are refused.
  static std::optional<std::string> LoadText(const std::string& relativePath);
};
