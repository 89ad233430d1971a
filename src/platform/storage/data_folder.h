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

  // Makes `path` this process's data folder for good: creates it, checks that files can be
  // written in it and, when `exclusive`, takes its lock file "jexaro.lock", which the process
  // holds until it ends (the system lets go of it even after a kill). False with a one-line
  // reason when the path is empty, is not a folder, cannot be written, or another running game
  // holds the lock.
  static bool Claim(const std::string& path, std::string& error, bool exclusive = true);
  // Lets go of the lock (tests; a game keeps it to the end).
  static void Release();
};
