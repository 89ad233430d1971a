#pragma once
// The persistent data folder: $XDG_DATA_HOME/jexaro, else ~/.local/share/jexaro, unless the
// command line names another with --data-dir.
#include <string>

class DataFolder {
 public:
  static std::string DefaultPath();
  static const std::string& Path();       // the folder in use (DefaultPath until Set)
  static void Set(const std::string& path);
  static bool Ensure(const std::string& path);  // creates the folder and its parents
};
