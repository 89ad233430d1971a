#pragma once
#include "app/options.h"

// Sets up the data folder, the preference store and the scenes, then runs the game as the
// options say. Returns the process exit code.
int RunGame(const Options& options);

// Exit status when the data folder cannot be used (not a folder, not writable, or taken by
// another running game).
constexpr int kDataFolderUnusable = 5;
